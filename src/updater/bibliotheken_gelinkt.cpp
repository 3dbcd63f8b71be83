// Windows: both libraries are linked in.
#include "updater/bibliotheken.h"

namespace orvel::updater {

std::expected<const Curl*, std::string> curl() {
  static constexpr Curl c{&::curl_global_init,   &::curl_easy_init,    &::curl_easy_cleanup,
                          &::curl_easy_setopt,   &::curl_easy_perform, &::curl_easy_getinfo,
                          &::curl_easy_strerror, &::curl_slist_append, &::curl_slist_free_all};
  return &c;
}

std::expected<const Zip*, std::string> zip() {
  static constexpr Zip z{&::zip_error_init,      &::zip_error_fini,
                         &::zip_error_strerror,  &::zip_source_buffer_create,
                         &::zip_source_free,     &::zip_open_from_source,
                         &::zip_discard,         &::zip_strerror,
                         &::zip_get_num_entries, &::zip_stat_index,
                         &::zip_fopen_index,     &::zip_fread,
                         &::zip_fclose,          &::zip_file_strerror};
  return &z;
}

}  // namespace orvel::updater
