/*
 * Verifies a detached Ed25519 signature over a whole file with libsodium. The key and signature
 * are first decoded from base64 to their exact sizes, then the mapped file is checked in one call.
 */
#include "update/ArchiveSignature.h"

#include "platform/fs/MappedFile.h"
#include "platform/text/TextCodec.h"

#include <sodium.h>
#include <vector>

namespace keystead::update {

namespace {

bool DecodeExact(std::string_view text, size_t size, std::vector<unsigned char>& out)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    // One spare byte: input that decodes to 33 bytes for a 32-byte key still fits, and the length
    // check then refuses it.
    out.assign(size + 1, 0);
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    // An end short of the text means decoding stopped at a character that is neither base64 nor an
    // ignored blank.
    if (end != text.data() + text.size() || length != size)
        return false;
    out.resize(size);
    return true;
}

} // namespace

bool VerifyFileSignature(const std::wstring& path, std::string_view signatureBase64, std::string_view publicKeyBase64)
{
    if (sodium_init() < 0)
        return false;
    std::vector<unsigned char> key;
    std::vector<unsigned char> signature;
    if (!DecodeExact(publicKeyBase64, crypto_sign_PUBLICKEYBYTES, key)
        || !DecodeExact(signatureBase64, crypto_sign_BYTES, signature))
        return false;
    const platform::MappedFile file(platform::ToUtf8(path));
    if (!file.Ok())
        return false;
    // A null data pointer is replaced by a real address, so libsodium never receives null, even
    // when Size is zero.
    static const unsigned char kEmpty = 0;
    const unsigned char* data = file.Data() ? file.Data() : &kEmpty;
    return crypto_sign_verify_detached(signature.data(), data, file.Size(), key.data()) == 0;
}

} // namespace keystead::update
