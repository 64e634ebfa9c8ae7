/*
 * Checks the serial layer without a device: the limits on baud rate and port name, the error texts
 * of openPort, and the port list. The texts matter because they show how far openPort got: a
 * refused argument gives one of two fixed messages, a port that does not exist gives some other
 * one. The name cases differ between Windows and POSIX, so each build runs its own set.
 */
#include <gtest/gtest.h>

#include "platform/serial.h"

TEST(SerialPort, BaudRateLimits) {
    struct Case {
        int baud;
        bool ok;
    };
    // Each bound is tried with its outer neighbour, 4799 against 4800 and 921601 against 921600,
    // so both ends are inclusive.
    for (const auto& c : {Case{4799, false}, Case{4800, true}, Case{921600, true}, Case{921601, false},
                          Case{0, false}, Case{-115200, false}}) {
        auto st = vt::checkBaud(c.baud);
        EXPECT_EQ(st.has_value(), c.ok) << c.baud;
        if (!st) {
            EXPECT_EQ(st.error().message, "Nieprawidłowy baudrate");
        }
    }
}

TEST(SerialPort, ValidationComesBeforeAnySystemCall) {
    struct Case {
        const char* name;
        int baud;
        const char* error;
    };
    // Each case has one bad argument, so the expected text names the check that must stop it. With
    // a well-formed name and a bad rate, an attempt to open the port first would give a different
    // text.
    const Case cases[] = {
        {"LPT1", 115200, "Nieprawidłowy port"},
        {"", 115200, "Nieprawidłowy port"},
#ifdef _WIN32
        {"CO", 115200, "Nieprawidłowy port"},
        {"COM250", 4799, "Nieprawidłowy baudrate"},
        {"com250", 921601, "Nieprawidłowy baudrate"},
        {"/dev/ttyUSB0", 115200, "Nieprawidłowy port"},
#else
        {"COM3", 115200, "Nieprawidłowy port"},
        {"/dev/", 115200, "Nieprawidłowy port"},
        {"/dev/../etc/passwd", 115200, "Nieprawidłowy port"},
        {"/etc/passwd", 115200, "Nieprawidłowy port"},
        {"/dev/ttyUSB250", 4799, "Nieprawidłowy baudrate"},
        // Only the rates a POSIX terminal can be set to.
        {"/dev/ttyUSB250", 250000, "Nieprawidłowy baudrate"},
#endif
    };
    for (const auto& c : cases) {
        auto p = vt::openPort(c.name, c.baud);
        ASSERT_FALSE(p) << c.name;
        EXPECT_EQ(p.error().message, c.error) << c.name << " " << c.baud;
    }
}

TEST(SerialPort, MissingPortFailsWithTheSystemText) {
#ifdef _WIN32
    const char* name = "com249";  // lower case is fine and reaches the system
#else
    const char* name = "/dev/ttyUSB249";
#endif
    auto p = vt::openPort(name, 115200);
    ASSERT_FALSE(p);
    // Neither validation text may appear: the name and the rate are valid, so the failure has to
    // come from opening the port.
    EXPECT_NE(p.error().message, "Nieprawidłowy port");
    EXPECT_NE(p.error().message, "Nieprawidłowy baudrate");
    EXPECT_FALSE(p.error().message.empty());
}

TEST(SerialPort, PortListIsAscendingAndNamed) {
    auto list = vt::ports();
    for (std::size_t i = 0; i < list.size(); ++i) {
#ifdef _WIN32
        EXPECT_EQ(list[i].port.rfind("COM", 0), 0u);
        EXPECT_EQ(list[i].description, "Port szeregowy Windows");
        if (i > 0) {
            // Compared as numbers, since as text COM10 would sort before COM9. The strict
            // comparison also rules out duplicates.
            EXPECT_LT(std::stoi(list[i - 1].port.substr(3)), std::stoi(list[i].port.substr(3)));
        }
#else
        EXPECT_EQ(list[i].port.rfind("/dev/", 0), 0u);
        // Whatever the list offers must pass the name check, or a user could pick a port that
        // openPort then refuses. An empty list passes.
        EXPECT_TRUE(vt::checkPortName(list[i].port));
#endif
    }
}
