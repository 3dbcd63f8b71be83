// Windows: both libraries are linked in.
#include "updater/bibliotheken.h"

namespace orvel::updater {

// Hands out libcurl as a table of function pointers, so that callers such as holen and versuchen
// go through the table instead of naming the functions. The addresses are bound at link time, so
// this variant has no failing path, though holen still tests the result before it uses it.
std::expected<const Curl*, std::string> curl() {
  // Static storage, because the caller keeps the pointer after the return. The initialisers must
  // follow the order in which the struct declares its members.
  static constexpr Curl c{.global_init = &::curl_global_init,
                          .easy_init = &::curl_easy_init,
                          .easy_cleanup = &::curl_easy_cleanup,
                          .easy_setopt = &::curl_easy_setopt,
                          .easy_perform = &::curl_easy_perform,
                          .easy_getinfo = &::curl_easy_getinfo,
                          .easy_strerror = &::curl_easy_strerror,
                          .slist_append = &::curl_slist_append,
                          .slist_free_all = &::curl_slist_free_all};
  return &c;
}

// The same scheme for libzip: one unchanging table, shared by every caller and not to be freed.
std::expected<const Zip*, std::string> zip() {
  static constexpr Zip z{.error_init = &::zip_error_init,
                         .error_fini = &::zip_error_fini,
                         .error_strerror = &::zip_error_strerror,
                         .source_buffer_create = &::zip_source_buffer_create,
                         .source_free = &::zip_source_free,
                         .open_from_source = &::zip_open_from_source,
                         .discard = &::zip_discard,
                         .strerror = &::zip_strerror,
                         .get_num_entries = &::zip_get_num_entries,
                         .stat_index = &::zip_stat_index,
                         .fopen_index = &::zip_fopen_index,
                         .fread = &::zip_fread,
                         .fclose = &::zip_fclose,
                         .file_strerror = &::zip_file_strerror};
  return &z;
}

}  // namespace orvel::updater
