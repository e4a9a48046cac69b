// Filled in by the page-fetch work.
