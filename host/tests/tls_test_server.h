// A local HTTPS server for tests: a throw-away CA and a certificate for 127.0.0.1 and localhost,
// made fresh on every run, and cpp-httplib serving on 127.0.0.1 on a free port.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "server_thread.h"
#include "temp_dir.h"

namespace glyphery::testing {

// With this deleter the key is also freed when `require` throws halfway through; `CertDeleter`
// does the same for certificates.
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

inline void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The context names issuer and subject because values such as "hash" and "keyid:always" are worked
// out from those certificates. The subject's public key must therefore be set before this is
// called. `X509_add_ext` stores a copy, so the extension is freed here.
inline void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  require(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null `issuer` and `issuer_key` give a self-signed certificate. The keys and the issuer are
// only borrowed; the caller owns the result.
inline CertPtr make_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial,
                                bool is_ca) {
  CertPtr cert(X509_new());
  require(cert != nullptr, "X509_new");
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago, which tolerates a slightly slow clock, until 24 * 3600 = 86400 seconds
  // from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // For a self-signed certificate this is the certificate itself, so its subject name has to be
  // filled in before it is copied as the issuer name.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (is_ca) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server certificate's "keyid:always" below reads this identifier from the issuer and
    // fails if it is absent.
    add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // Clients match the host they connect to against this list, so another host name in a test
    // needs an entry here.
    add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  }
  // Signing comes last because the signature covers every field and extension set above.
  // `X509_sign` returns the signature's size, or 0 on failure.
  require(X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()) > 0, "sign");
  return cert;
}

// Writes one object: the certificate if there is one, otherwise the private key, unencrypted.
inline void write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  require(file != nullptr, "open pem");
  bool ok = cert != nullptr ? PEM_write_X509(file, cert) == 1
                            : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // Closed before the check, so a failed write does not leak the handle when `require` throws.
  std::fclose(file);
  require(ok, "write pem");
}

// The CA's certificate (to trust) and the server's certificate and key, as PEM files.
struct TestCertificates {
  std::filesystem::path ca_file;
  std::filesystem::path cert_file;
  std::filesystem::path key_file;
};

inline TestCertificates make_test_certificates(const std::filesystem::path& folder) {
  KeyPtr ca_key(EVP_EC_gen("P-256"));
  KeyPtr server_key(EVP_EC_gen("P-256"));
  require(ca_key && server_key, "key");
  // The CA has to be complete first, since the server certificate takes its issuer name and key
  // identifier from it and is signed with its key. The CA's own key is never written to disk and
  // is freed on return.
  CertPtr ca = make_certificate(ca_key.get(), "Glyphery Test CA", nullptr, nullptr, 1, true);
  CertPtr server = make_certificate(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), 2, false);
  TestCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
  write_pem(files.ca_file, ca.get(), nullptr);
  write_pem(files.cert_file, server.get(), nullptr);
  write_pem(files.key_file, nullptr, server_key.get());
  return files;
}

// Serves until destroyed. Register routes on `server()` before `start()`.
class TlsTestServer {
 public:
  TlsTestServer()
      : certificates_(make_test_certificates(folder_.path())),
        server_(certificates_.cert_file.c_str(), certificates_.key_file.c_str()) {
    if (!server_.is_valid()) throw std::runtime_error("TLS test server could not load its certificate");
  }
  // Stops serving before any member is destroyed, as the runner works on `server_`.
  ~TlsTestServer() { runner_.stop(); }

  httplib::SSLServer& server() { return server_; }

  // Returns once the server accepts connections.
  void start() { port_ = runner_.start("127.0.0.1"); }

  int port() const { return port_; }
  // "localhost" works as `host` too, because the certificate names both. The result holds port 0
  // until `start()` has run.
  std::string origin(const std::string& host = "127.0.0.1") const {
    return "https://" + host + ":" + std::to_string(port_);
  }
  std::string ca_file() const { return certificates_.ca_file.string(); }

 private:
  // The order of these members matters: the folder exists before the certificates are written into
  // it, and these before `server_` loads them. Destruction runs backwards, so the folder goes
  // last.
  TempDir folder_;
  TestCertificates certificates_;
  httplib::SSLServer server_;
  ServerThread runner_{server_};
  int port_ = 0;
};

// A whole file's bytes.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name in `folder`, hidden temporaries included, sorted; empty when the folder does not exist.
inline std::vector<std::string> entries_of(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // `directory_iterator` would throw for a missing folder.
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace glyphery::testing
