// A client library that cannot load because a library it is linked with is not to be found.
extern "C" int eulcp_absent_library();

extern "C" int OCIClientVersionNeeds() {
  return eulcp_absent_library();
}
