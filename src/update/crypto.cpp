/*
 * Wraps libgcrypt's one-shot hash and its S-expression public-key calls in functions that take and
 * return plain byte strings. The functions that reach the library run initGcrypt first, so callers
 * need no set-up of their own. Signing, key derivation and hex decoding report failure through
 * Result, while verification turns every failure into false. A signature is the 32-byte r followed
 * by the 32-byte s, and the signing and verifying functions must agree on that layout.
 */
#include "update/crypto.h"

#include <gcrypt.h>

#include <mutex>

namespace vt {

namespace {

// libgcrypt needs the version check before other calls and INITIALIZATION_FINISHED last. call_once
// makes a second thread wait until the whole sequence is done.
void initGcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

// Owns one S-expression, so every early return releases it. Keep it a local that is filled once: a
// copy would release the same handle twice.
struct Sexp {
    gcry_sexp_t s = nullptr;
    ~Sexp() {
        if (s) gcry_sexp_release(s);
    }
};

// Finds the sublist that starts with name and copies its element 1, since element 0 is the name
// itself. The copy is needed because d points into t, which is released on return. A missing value
// comes back empty and is caught by the caller's length check.
std::string token(gcry_sexp_t from, const char* name) {
    Sexp t;
    t.s = gcry_sexp_find_token(from, name, 0);
    if (!t.s) return {};
    size_t n = 0;
    const char* d = gcry_sexp_nth_data(t.s, 1, &n);
    return d ? std::string(d, n) : std::string();
}

}  // namespace

std::string sha256(std::string_view bytes) {
    initGcrypt();
    std::string out(32, '\0');
    gcry_md_hash_buffer(GCRY_MD_SHA256, out.data(), bytes.data(), bytes.size());
    return out;
}

std::string toHex(std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type keeps the shift non-negative: byte 0xAB gives indexes 10 and 11, so "ab".
    for (unsigned char c : bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::string digest(std::string_view bytes) { return toHex(sha256(bytes)); }

// Takes two digits at a time: "4d" is 4 * 16 + 13 = 77. Empty text decodes to an empty string, not
// an error, so callers needing a fixed length must check it.
Result<std::string> fromHex(std::string_view hex) {
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2) return fail("nieprawidłowy zapis szesnastkowy");
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int a = nib(hex[i]), b = nib(hex[i + 1]);
        if (a < 0 || b < 0) return fail("nieprawidłowy zapis szesnastkowy");
        out += static_cast<char>(a * 16 + b);
    }
    return out;
}

bool ed25519Verify(std::string_view pub, std::string_view msg, std::string_view sig) {
    if (pub.size() != 32 || sig.size() != 64) return false;
    // libgcrypt 1.10 aborts the whole process on a public key whose y
    // coordinate fits in fewer than four 64-bit limbs (its field arithmetic
    // insists on full-size numbers). No real key looks like that (odds of
    // 2^-63), so such a key is refused before it reaches the library.
    bool highLimb = false;
    // The key is little-endian, so bytes 24 to 31 form the top limb of y. Bit 7 of byte 31 is the
    // sign of x and is masked off.
    for (int i = 24; i < 32; ++i)
        if ((static_cast<unsigned char>(pub[i]) & (i == 31 ? 0x7F : 0xFF)) != 0) highLimb = true;
    if (!highLimb) return false;
    initGcrypt();
    Sexp key, data, s;
    if (gcry_sexp_build(&key.s, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                        static_cast<int>(pub.size()), pub.data()))
        return false;
    if (gcry_sexp_build(&data.s, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(msg.size()), msg.data()))
        return false;
    if (gcry_sexp_build(&s.s, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, sig.data(), 32, sig.data() + 32))
        return false;
    // Zero means the signature matches; a mismatch and a library error both give false.
    return gcry_pk_verify(s.s, data.s, key.s) == 0;
}

// The data expression has to stay the same as in ed25519Verify, or signatures made here would not
// verify there.
Result<std::string> ed25519Sign(std::string_view seed, std::string_view msg) {
    if (seed.size() != 32) return fail("klucz prywatny musi mieć 32 bajty");
    initGcrypt();
    Sexp key, data, sig;
    if (gcry_sexp_build(&key.s, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (d %b)))", 32, seed.data()))
        return fail("nieprawidłowy klucz prywatny");
    if (gcry_sexp_build(&data.s, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(msg.size()), msg.data()))
        return fail("nieprawidłowe dane do podpisu");
    if (gpg_error_t e = gcry_pk_sign(&sig.s, data.s, key.s)) return fail(std::string("podpis: ") + gcry_strerror(e));
    std::string r = token(sig.s, "r"), s = token(sig.s, "s");
    // Both halves must be full length because ed25519Verify splits the signature at byte 32.
    if (r.size() != 32 || s.size() != 32) return fail("podpis: nieoczekiwana postać");
    return r + s;
}

Result<std::string> ed25519PublicKey(std::string_view seed) {
    if (seed.size() != 32) return fail("klucz prywatny musi mieć 32 bajty");
    initGcrypt();
    Sexp key, pub;
    if (gcry_sexp_build(&key.s, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (d %b)))", 32, seed.data()))
        return fail("nieprawidłowy klucz prywatny");
    // The key grip path computes Q from d; ask for it through a key-pair test.
    gcry_ctx_t ctx = nullptr;
    if (gcry_mpi_ec_new(&ctx, key.s, nullptr)) return fail("nieprawidłowy klucz prywatny");
    // The last argument asks for a copy, so q is released separately from the context.
    gcry_mpi_t q = gcry_mpi_ec_get_mpi("q@eddsa", ctx, 1);
    std::string out;
    if (q) {
        unsigned int nbits = 0;
        const unsigned char* p = static_cast<const unsigned char*>(gcry_mpi_get_opaque(q, &nbits));
        // The length comes in bits: 256 gives (256 + 7) / 8 = 32 bytes. They are copied out before
        // q, which owns them, is released.
        if (p) out.assign(reinterpret_cast<const char*>(p), (nbits + 7) / 8);
        gcry_mpi_release(q);
    }
    gcry_ctx_release(ctx);
    if (out.size() != 32) return fail("nie można wyznaczyć klucza publicznego");
    return out;
}

}  // namespace vt
