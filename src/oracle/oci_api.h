// The few Oracle Call Interface types, constants and entry points the Oracle engine uses, declared
// here from Oracle's documentation: no client header is needed to build the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eulcp::oci {

using sword = int;
using ub4 = std::uint32_t;
using sb4 = std::int32_t;
using ub2 = std::uint16_t;
using sb2 = std::int16_t;
using ub8 = std::uint64_t;
using ub1 = std::uint8_t;
using oratext = unsigned char;

// Every OCI handle is opaque to its user.
using handle = void;

inline constexpr ub4 default_mode = 0;  // OCI_DEFAULT
// An environment whose handles more than one thread may use: the break comes from another one.
inline constexpr ub4 threaded_mode = 1;  // OCI_THREADED

// A define whose value a callback places in pieces (OCI_DYNAMIC_FETCH), and a bind whose value a
// callback hands over in pieces (OCI_DATA_AT_EXEC).
inline constexpr ub4 dynamic_fetch = 2;
inline constexpr ub4 data_at_exec = 2;
// The size such a define or bind is declared with: the most any value may be.
inline constexpr sb4 most_value_size = 2147483647;
// Pieces, as a piecewise callback tells them.
inline constexpr ub1 one_piece = 0;
inline constexpr ub1 first_piece = 1;
inline constexpr ub1 next_piece = 2;
inline constexpr ub1 last_piece = 3;
// What a piecewise callback answers to go on; anything else ends the call.
inline constexpr sb4 callback_continue = -24200;

// Handle types.
inline constexpr ub4 htype_env = 1;
inline constexpr ub4 htype_error = 2;
inline constexpr ub4 htype_svcctx = 3;
inline constexpr ub4 htype_stmt = 4;
inline constexpr ub4 htype_server = 8;
inline constexpr ub4 htype_session = 9;

// Return codes.
inline constexpr sword success = 0;
inline constexpr sword success_with_info = 1;
inline constexpr sword no_data = 100;
inline constexpr sword invalid_handle = -2;

// Attributes.
inline constexpr ub4 attr_server = 6;
inline constexpr ub4 attr_session = 7;
inline constexpr ub4 attr_username = 22;
inline constexpr ub4 attr_password = 23;
inline constexpr ub4 attr_row_count = 9;        // ub4
inline constexpr ub4 attr_prefetch_rows = 11;   // ub4, set before the execute
inline constexpr ub4 attr_ub8_row_count = 457;  // ub8, clients from 12.1 on

inline constexpr ub4 cred_rdbms = 1;
inline constexpr ub4 cred_ext = 2;
inline constexpr ub4 ntv_syntax = 1;
inline constexpr ub2 fetch_next = 2;

inline constexpr sb2 ind_null = -1;
// An indicator of -2: truncated, and the original length does not fit the indicator.
inline constexpr sb2 ind_truncated_long = -2;

// Character set ids.
inline constexpr ub2 charset_al32utf8 = 873;

// External datatypes.
inline constexpr ub2 sqlt_int = 3;
inline constexpr ub2 sqlt_vcs = 9;
inline constexpr ub2 sqlt_lvb = 95;
inline constexpr ub2 sqlt_avc = 97;
inline constexpr ub2 sqlt_lbi = 24;  // LONG RAW without a length prefix, for pieces

// Error numbers the engine looks at.
inline constexpr sb4 ora_truncated = 1406;

// Entry points, in the order of their parameters in Oracle's reference.
using env_nls_create_fn = sword (*)(handle** envp, ub4 mode, void* ctxp,
                                    void* (*malocfp)(void*, std::size_t),
                                    void* (*ralocfp)(void*, void*, std::size_t),
                                    void (*mfreefp)(void*, void*), std::size_t xtramemsz,
                                    void** usrmempp, ub2 charset, ub2 ncharset);
using handle_alloc_fn = sword (*)(const handle* parent, handle** hndlpp, ub4 type,
                                  std::size_t xtramem_sz, void** usrmempp);
using handle_free_fn = sword (*)(handle* hndlp, ub4 type);
using server_attach_fn = sword (*)(handle* srvhp, handle* errhp, const oratext* dblink,
                                   sb4 dblink_len, ub4 mode);
using server_detach_fn = sword (*)(handle* srvhp, handle* errhp, ub4 mode);
using attr_set_fn = sword (*)(handle* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size,
                              ub4 attrtype, handle* errhp);
using session_begin_fn = sword (*)(handle* svchp, handle* errhp, handle* usrhp, ub4 credt,
                                   ub4 mode);
using session_end_fn = sword (*)(handle* svchp, handle* errhp, handle* usrhp, ub4 mode);
using stmt_prepare2_fn = sword (*)(handle* svchp, handle** stmthp, handle* errhp,
                                   const oratext* stmttext, ub4 stmt_len, const oratext* key,
                                   ub4 keylen, ub4 language, ub4 mode);
using stmt_release_fn = sword (*)(handle* stmthp, handle* errhp, const oratext* key, ub4 keylen,
                                  ub4 mode);
using attr_get_fn = sword (*)(const handle* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep,
                              ub4 attrtype, handle* errhp);
// Binds every occurrence of the placeholder `placeholder` (with its colon) in the text.
using bind_by_name_fn = sword (*)(handle* stmtp, handle** bindpp, handle* errhp,
                                  const oratext* placeholder, sb4 placeh_len, void* valuep,
                                  sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep,
                                  ub4 maxarr_len, ub4* curelep, ub4 mode);
using define_by_pos_fn = sword (*)(handle* stmtp, handle** defnpp, handle* errhp, ub4 position,
                                   void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* rlenp,
                                   ub2* rcodep, ub4 mode);
using stmt_execute_fn = sword (*)(handle* svchp, handle* stmtp, handle* errhp, ub4 iters,
                                  ub4 rowoff, const handle* snap_in, handle* snap_out, ub4 mode);
using stmt_fetch2_fn = sword (*)(handle* stmtp, handle* errhp, ub4 nrows, ub2 orientation,
                                 sb4 fetch_offset, ub4 mode);
using trans_commit_fn = sword (*)(handle* svchp, handle* errhp, ub4 flags);
using trans_rollback_fn = sword (*)(handle* svchp, handle* errhp, ub4 flags);
using error_get_fn = sword (*)(handle* hndlp, ub4 recordno, oratext* sqlstate, sb4* errcodep,
                               oratext* bufp, ub4 bufsiz, ub4 type);
// The callbacks of a piecewise bind and define.
using in_bind_callback = sb4 (*)(void* ictxp, handle* bindp, ub4 iter, ub4 index, void** bufpp,
                                 ub4* alenp, ub1* piecep, void** indpp);
using out_bind_callback = sb4 (*)(void* octxp, handle* bindp, ub4 iter, ub4 index, void** bufpp,
                                  ub4** alenpp, ub1* piecep, void** indpp, ub2** rcodepp);
using define_callback = sb4 (*)(void* octxp, handle* defnp, ub4 iter, void** bufpp, ub4** alenpp,
                                ub1* piecep, void** indpp, ub2** rcodepp);
using bind_dynamic_fn = sword (*)(handle* bindp, handle* errhp, void* ictxp, in_bind_callback icbfp,
                                  void* octxp, out_bind_callback ocbfp);
using define_dynamic_fn = sword (*)(handle* defnp, handle* errhp, void* octxp,
                                    define_callback ocbfp);
// Called from another thread: the call in progress on the connection then fails with ORA-01013.
using break_fn = sword (*)(handle* hndlp, handle* errhp);

// The client's entry points, every one resolved when the library is loaded.
struct functions {
  env_nls_create_fn env_nls_create = nullptr;
  handle_alloc_fn handle_alloc = nullptr;
  handle_free_fn handle_free = nullptr;
  server_attach_fn server_attach = nullptr;
  server_detach_fn server_detach = nullptr;
  attr_set_fn attr_set = nullptr;
  attr_get_fn attr_get = nullptr;
  session_begin_fn session_begin = nullptr;
  session_end_fn session_end = nullptr;
  stmt_prepare2_fn stmt_prepare2 = nullptr;
  stmt_release_fn stmt_release = nullptr;
  bind_by_name_fn bind_by_name = nullptr;
  define_by_pos_fn define_by_pos = nullptr;
  bind_dynamic_fn bind_dynamic = nullptr;
  define_dynamic_fn define_dynamic = nullptr;
  stmt_execute_fn stmt_execute = nullptr;
  stmt_fetch2_fn stmt_fetch2 = nullptr;
  trans_commit_fn trans_commit = nullptr;
  trans_rollback_fn trans_rollback = nullptr;
  error_get_fn error_get = nullptr;
  break_fn break_call = nullptr;
};

}  // namespace eulcp::oci
