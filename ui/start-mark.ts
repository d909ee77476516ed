// Imported first by the entry module: marks the moment the script, loaded and compiled, starts
// to run. The benchmark reads it against navigation start.
performance.mark('glyphery:script-start');
