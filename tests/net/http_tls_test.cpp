/*
 * Checks that an HTTPS GET to a local server whose certificate was generated on the spot and
 * signed by its own key fails with an HttpError and leaves the body empty. The helper creates an
 * RSA key and a certificate valid for one hour, then writes both as PEM files. The test hands
 * those files to the server, registers a route and only then starts it.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>

#include "net/http_get.h"
#include "support/local_http_server.h"
#include "support/temp_folder.h"

namespace leafcast {
namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files.
void WriteSelfSignedCertificate(const std::string& cert_path, const std::string& key_path) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  ASSERT_NE(key, nullptr);
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Copying the subject name into the issuer, together with signing by the certificate's own key
  // below, makes the certificate self-signed.
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  FILE* file = std::fopen(cert_path.c_str(), "w");
  PEM_write_X509(file, cert);
  std::fclose(file);
  file = std::fopen(key_path.c_str(), "w");
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
  X509_free(cert);
  EVP_PKEY_free(key);
}

TEST(HttpGetTls, AnUntrustedCertificateFailsTheRequest) {
  const testing::TempFolder dir(testing::TempFolder::ProgramFolder::kUnchanged);
  const std::string cert = (dir / "cert.pem").string();
  const std::string key = (dir / "key.pem").string();
  WriteSelfSignedCertificate(cert, key);
  testing::LocalHttpServer server(cert, key);
  ASSERT_TRUE(server.server().is_valid());
  server.server().Get("/", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("secret", "text/plain");
  });
  server.Start();

  THttpGet http;
  Bytes body;
  int code = 0;
  std::string message;
  try {
    http.Get(server.Url("/"), body);
  } catch (const HttpError& e) {
    code = e.Code();
    message = e.what();
  }
  // The code stays 0 if no HttpError is thrown, so this also proves that the request failed
  // instead of returning "secret".
  EXPECT_EQ(code, -1);
  EXPECT_NE(message.find("certificate"), std::string::npos) << message;
  EXPECT_EQ(body, "");
}

}  // namespace
}  // namespace leafcast
