#pragma once
// libcurl, loaded by the first transfer instead of with the program: the libraries it pulls in
// (TLS, Kerberos, LDAP, SSH, ...) would cost every start of every program that can update.

#include <curl/curl.h>

struct CurlLibrary
{
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);

    // The library, loaded and initialised once per process; nullptr when it cannot be.
    static const CurlLibrary* Get();
};
