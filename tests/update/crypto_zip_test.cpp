/*
 * Checks the SHA-256 and Ed25519 functions against fixed vectors, and the ZIP writer against the
 * ZIP reader. The crypto tests compare hex text, then pass altered messages, signatures and keys
 * that must come back as false. The ZIP tests build archives in memory, write them to a temporary
 * folder and read them back, where an archive can be refused at two points: when it is opened or
 * when an entry is read.
 */
#include <gtest/gtest.h>

#include "support/testutil.h"
#include "update/crypto.h"
#include "update/zip.h"

using namespace vt;

TEST(Crypto, Sha256KnownVector) {
    EXPECT_EQ(digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Crypto, Ed25519AgreesWithTheStandardVector) {
    // The first test vector of the Ed25519 definition (empty message).
    auto seed = *fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    auto pub = ed25519PublicKey(seed);
    ASSERT_TRUE(pub) << pub.error().message;
    EXPECT_EQ(toHex(*pub), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    auto sig = ed25519Sign(seed, "");
    ASSERT_TRUE(sig);
    EXPECT_EQ(toHex(*sig),
              "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5"
              "f0595bbe24655141438e7a100b");
    EXPECT_TRUE(ed25519Verify(*pub, "", *sig));
    std::string bad = *sig;
    // A single flipped bit, with the length still 64 bytes, so the signature is refused for its
    // value and not its shape.
    bad[10] ^= 1;
    EXPECT_FALSE(ed25519Verify(*pub, "", bad));
    EXPECT_FALSE(ed25519Verify(*pub, "x", *sig));
    // Dropping the first byte leaves a 31-byte key, which has to give false like any other
    // mismatch.
    EXPECT_FALSE(ed25519Verify(pub->substr(1), "", *sig));
}

TEST(Crypto, DegenerateKeysAreRefusedNotFatal) {
    // Keys like these made the library abort the process.
    std::string sig(64, '\0');
    std::string zero(32, '\0');
    std::string one = zero;
    one[0] = 1;
    std::string topBitOnly = zero;
    topBitOnly[31] = static_cast<char>(0x80);
    for (const auto& k : {zero, one, topBitOnly}) EXPECT_FALSE(ed25519Verify(k, "hello", sig));
    std::string ff(32, '\xff');
    EXPECT_FALSE(ed25519Verify(ff, "hello", sig));
}

TEST(Zip, StoredAndDeflatedEntriesReadBack) {
    test::TempDir dir;
    std::string big(200000, 'a');
    // Every seventh byte varies (i = 7 gives 'h', i = 28 gives 'c'), so the text still compresses
    // well but a misplaced block would show.
    for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    test::writeFile(dir.path() / "p.zip", zipWrite({{"a.txt", "hello", false}, {"dir/b.bin", big, true}}));
    auto z = ZipReader::open(test::TempDir().str() + "/missing.zip");
    EXPECT_FALSE(z);
    z = ZipReader::open((dir.path() / "p.zip").string());
    ASSERT_TRUE(z) << z.error().message;
    ASSERT_EQ(z->entries().size(), 2u);
    EXPECT_EQ(z->entries()[1].name, "dir/b.bin");
    EXPECT_EQ(*z->read(z->entries()[0], 1 << 20), "hello");
    EXPECT_EQ(*z->read(z->entries()[1], 1 << 20), big);
    // Declared size above the limit is refused before anything is inflated.
    auto r = z->read(z->entries()[1], 1000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Za duży plik");
}

TEST(Zip, DamagedArchivesAreRefused) {
    test::TempDir dir;
    std::string good = zipWrite({{"x", std::string(5000, 'z'), true}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badCrc = good;
    // CRC field of the central directory entry.
    size_t cd = good.find("PK\x01\x02");
    // Offset 16 of a central directory entry holds the CRC; the compressed data itself stays
    // intact.
    badCrc[cd + 16] ^= 0x55;
    std::string liedSize = good;
    // The uncompressed size is a little-endian field at offset 24. 5000 is 0x1388, stored as 88 13
    // 00 00, so setting the two low bytes to 10 and 0 declares 10 bytes.
    liedSize[cd + 24] = 10;  // declares fewer bytes than the data inflates to
    liedSize[cd + 25] = 0;
    std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not a zip", std::string(100, 'Q')},
        {"bad crc", badCrc},
        {"real size beyond declared", liedSize},
    };
    for (const auto& c : cases) {
        auto p = dir.path() / "c.zip";
        test::writeFile(p, c.bytes);
        auto z = ZipReader::open(p.string());
        if (!z) continue;  // refused at open: fine
        // An archive that opens must still list its entry, so that the read below is what refuses
        // it.
        ASSERT_FALSE(z->entries().empty()) << c.what;
        EXPECT_FALSE(z->read(z->entries()[0], 1 << 20)) << c.what;
    }
}
