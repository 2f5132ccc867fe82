// Preloaded into eulcp by bench/run.sh to show what the dump's flushes to the disk cost: the
// sqlite3 shell it is measured beside flushes nothing. Never part of the program.
extern "C" {
int fsync(int) {
  return 0;
}
int fdatasync(int) {
  return 0;
}
int syncfs(int) {
  return 0;
}
}
