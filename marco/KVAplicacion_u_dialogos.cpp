// Filled in by the dialog work.
