/*
 * Seals and opens vault entries with AES-256-GCM through OpenSSL's EVP interface. A sealed entry
 * is the random nonce, then the ciphertext (as long as the plaintext), then the tag; the
 * additional data is authenticated but not stored, so `vault_open` must be given the same value.
 * Any failure, including a tag that does not match, gives nullopt.
 */
#include "shell/commands/vault_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace velinto::commands {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The `unique_ptr` frees the context on every return path, including each early failure.
CipherContext new_context() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

unsigned char* bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }
const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
// The size caps in both functions keep every length passed here well within `int`.
int length(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

std::optional<std::string> vault_seal(const platform::VaultKey& key, std::string_view additional_data,
                                      std::string_view plaintext) {
  // A vault entry is a few kilobytes; anything near INT_MAX is not one.
  if (plaintext.size() > (1u << 30) || additional_data.size() > (1u << 20)) return std::nullopt;
  // GCM adds no padding, so for example 100 bytes of plaintext make 100 + kVaultNonceSize +
  // kVaultTagSize bytes in all.
  std::string sealed(kVaultNonceSize + plaintext.size() + kVaultTagSize, '\0');
  // The nonce fills the start of the output, and the ciphertext is written straight after it.
  unsigned char* nonce = bytes(sealed);
  if (RAND_bytes(nonce, static_cast<int>(kVaultNonceSize)) != 1) return std::nullopt;

  CipherContext ctx = new_context();
  int out_length = 0;
  // The first update, with a null output, feeds only the additional data; the tag is written after
  // the ciphertext, at offset kVaultNonceSize + plaintext.size().
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &out_length, bytes(additional_data), length(additional_data)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nonce + kVaultNonceSize, &out_length, bytes(plaintext), length(plaintext)) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), nonce + kVaultNonceSize + out_length, &out_length) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kVaultTagSize),
                          nonce + kVaultNonceSize + plaintext.size()) != 1) {
    return std::nullopt;
  }
  return sealed;
}

std::optional<std::string> vault_open(const platform::VaultKey& key, std::string_view additional_data,
                                      std::string_view sealed) {
  // Input shorter than a nonce plus a tag cannot be an entry.
  if (sealed.size() < kVaultNonceSize + kVaultTagSize || sealed.size() > (1u << 30) ||
      additional_data.size() > (1u << 20)) {
    return std::nullopt;
  }
  const std::string_view nonce = sealed.substr(0, kVaultNonceSize);
  const std::string_view ciphertext = sealed.substr(kVaultNonceSize, sealed.size() - kVaultNonceSize - kVaultTagSize);
  // The tag is copied into its own string because the `EVP_CTRL_GCM_SET_TAG` call below takes a
  // non-const pointer.
  std::string tag(sealed.substr(sealed.size() - kVaultTagSize));
  std::string plaintext(ciphertext.size(), '\0');

  CipherContext ctx = new_context();
  int out_length = 0;
  // The expected tag is set before `EVP_DecryptFinal_ex`, which fails when the tag, key or
  // additional data differ, so a wrong key gives nullopt instead of wrong bytes.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &out_length, bytes(additional_data), length(additional_data)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), bytes(plaintext), &out_length, bytes(ciphertext), length(ciphertext)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kVaultTagSize), bytes(tag)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), bytes(plaintext) + out_length, &out_length) != 1) {
    return std::nullopt;
  }
  return plaintext;
}

}  // namespace velinto::commands
