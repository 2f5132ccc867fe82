// A library that a client needs and that the tests keep off the library path.
extern "C" int eulcp_absent_library() {
  return 1;
}
