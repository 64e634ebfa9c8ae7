// The user reads Polish: a failure the system reports reaches every message
// in Polish words alone, and the system's own text goes to the log.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/out_file.h"
#include "platform/system_error.h"
#include "support/testutil.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vt {
namespace {

TEST(SystemErrorText, CommonCausesInPolishAlone) {
    struct Case {
        int code;
        const char* polish;
    };
    const Case errnos[] = {
        {ENOSPC, "Brak miejsca na dysku"},
        {EIO, "Błąd odczytu lub zapisu urządzenia"},
        {EACCES, "Brak uprawnień"},
        {ENOENT, "Nie ma takiego pliku ani folderu"},
        {EROFS, "Nośnik tylko do odczytu"},
        {EEXIST, "Plik już istnieje"},
        {EBUSY, "Urządzenie lub plik jest zajęty"},
        {ENAMETOOLONG, "Za długa nazwa pliku"},
    };
    std::vector<std::string> logged;
    // From here on every line meant for the log lands in this vector, which lets the test see both
    // outcomes of one call: the text returned and the line logged.
    setSystemTextSink([&](std::string_view line) { logged.emplace_back(line); });
    for (const Case& c : errnos) {
        // Emptied for each code, because a line left from the previous one would break the exact
        // count below.
        logged.clear();
        std::string text = errnoText(c.code);
        SCOPED_TRACE(text);
        EXPECT_EQ(text, c.polish);
        // An assertion that stops the test, since the next line reads logged[0] and an empty
        // vector has no such element.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], std::string("system: ") + c.polish + " — " + std::strerror(c.code));
        // The same through the portable error codes of the standard library.
        EXPECT_EQ(systemErrorText(std::error_code(c.code, std::generic_category())), text);
    }
    // A cause without Polish words still says, in Polish, what it is.
    EXPECT_EQ(errnoText(EDOM), "Błąd systemu nr " + std::to_string(EDOM));

#ifdef _WIN32
    // The integer overload takes the platform's native codes: Win32 error values in this branch,
    // errno values in the other. Different codes may share one text, as the two disk-full codes
    // do, while a sharing violation has words of its own that differ from those for EBUSY.
    const Case own[] = {
        {ERROR_DISK_FULL, "Brak miejsca na dysku"},         {ERROR_HANDLE_DISK_FULL, "Brak miejsca na dysku"},
        {ERROR_ACCESS_DENIED, "Brak uprawnień"},           {ERROR_CRC, "Błąd odczytu lub zapisu urządzenia"},
        {ERROR_IO_DEVICE, "Błąd odczytu lub zapisu urządzenia"}, {ERROR_FILE_NOT_FOUND, "Nie ma takiego pliku ani folderu"},
        {ERROR_WRITE_PROTECT, "Nośnik tylko do odczytu"},  {ERROR_SHARING_VIOLATION, "Plik jest używany przez inny program"},
        {ERROR_DEVICE_NOT_CONNECTED, "Urządzenie nie jest podłączone"},
    };
#else
    const Case own[] = {{ENOSPC, "Brak miejsca na dysku"}, {EIO, "Błąd odczytu lub zapisu urządzenia"},
                        {EACCES, "Brak uprawnień"}, {ENXIO, "Urządzenie nie jest podłączone"}};
#endif
    for (const Case& c : own) {
        std::string text = systemErrorText(c.code);
        SCOPED_TRACE(text);
        // The call above has already logged, so the list is cleared after it. The single line
        // counted below therefore comes from the std::error_code overload.
        logged.clear();
        EXPECT_EQ(text, c.polish);
        EXPECT_EQ(systemErrorText(std::error_code(c.code, std::system_category())), text);
        // The system's own words, whatever they are, went to the log.
        ASSERT_EQ(logged.size(), 1u);
        std::string prefix = std::string("system: ") + c.polish + " — ";
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with". The length check after it proves that some system text follows the dash.
        EXPECT_EQ(logged[0].rfind(prefix, 0), 0u) << logged[0];
        EXPECT_GT(logged[0].size(), prefix.size());
    }
    // The sink refers to the local vector, so it has to be replaced before the vector is destroyed
    // at the end of this test.
    setSystemTextSink({});
}

// Messages of the file layer name the step in Polish too.
TEST(SystemErrorText, FileFailuresReadPolish) {
    test::TempDir dir;
    auto missing = readFile(utf8(dir.path() / "brak.json"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message.rfind("Nie można otworzyć ", 0), 0u) << missing.error().message;
    EXPECT_NE(missing.error().message.find(": Nie ma takiego pliku ani folderu"), std::string::npos)
        << missing.error().message;
    EXPECT_EQ(missing.error().message.find('('), std::string::npos) << missing.error().message;

    // A folder has its own fixed reason with no system text in it, so the whole message can be
    // compared.
    auto folder = readFile(dir.str());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message, "Nie można odczytać " + dir.str() + ": to jest folder, nie plik");

    // The parent folder "brak" does not exist and writeFileAtomic does not create it, so the
    // failure is reported for the opening step, with the same words as a missing file.
    auto nowhere = writeFileAtomic(utf8(dir.path() / "brak" / "x.json"), "{}");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().message.rfind("Nie można otworzyć ", 0), 0u) << nowhere.error().message;
    EXPECT_NE(nowhere.error().message.find(": Nie ma takiego pliku ani folderu"), std::string::npos)
        << nowhere.error().message;

#ifndef _WIN32
    // A full disk, as /dev/full reports one on every write.
    auto full = createTruncate("/dev/full");
    // Not every POSIX system has this device. Skipping leaves the test at this point, after the
    // checks above have run.
    if (!full) GTEST_SKIP() << full.error().message;
    std::string big(1 << 16, 'x');
    // Depending on buffering, the full disk may be noticed in write, sync or close. Each step runs
    // only if the one before succeeded, so st keeps the first error, and the message must start
    // the same way whichever step failed.
    Status st = full->write(big);
    if (st) st = full->sync();
    if (st) st = full->close();
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().message.find(": Brak miejsca na dysku"), std::string::npos) << st.error().message;
    EXPECT_EQ(st.error().message.find("No space"), std::string::npos) << st.error().message;
    EXPECT_EQ(st.error().message.rfind("Nie można zapisać", 0), 0u) << st.error().message;
#endif
}

}  // namespace
}  // namespace vt
