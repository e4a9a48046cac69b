// Filled in by the diagnostic-switch work.
