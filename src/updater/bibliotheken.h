// libcurl and libzip, as the updater calls them. With their TLS, directory
// and compression libraries they are 15 of the ~185 libraries the Linux
// program would otherwise map and relocate before its window, about 16 ms of
// every start; loaded at the first update check instead, they cost nothing
// until the dashboard shows. The Windows program links them in.
#pragma once

#include <curl/curl.h>
#include <zip.h>

#include <expected>
#include <string>

namespace orvel::updater {

struct Curl {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

struct Zip {
  decltype(&::zip_error_init) error_init;
  decltype(&::zip_error_fini) error_fini;
  decltype(&::zip_error_strerror) error_strerror;
  decltype(&::zip_source_buffer_create) source_buffer_create;
  decltype(&::zip_source_free) source_free;
  decltype(&::zip_open_from_source) open_from_source;
  decltype(&::zip_discard) discard;
  decltype(&::zip_strerror) strerror;
  decltype(&::zip_get_num_entries) get_num_entries;
  decltype(&::zip_stat_index) stat_index;
  decltype(&::zip_fopen_index) fopen_index;
  decltype(&::zip_fread) fread;
  decltype(&::zip_fclose) fclose;
  decltype(&::zip_file_strerror) file_strerror;
};

// Ready at the first call, from any thread, and for good; the error says
// which library could not be used and why.
std::expected<const Curl*, std::string> curl();
std::expected<const Zip*, std::string> zip();

}  // namespace orvel::updater
