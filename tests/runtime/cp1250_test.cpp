#include "runtime/cp1250.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <string>

namespace {

bool undefinedbyte(int byte) {
    return byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
}

std::string allbytes() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

TEST(cp1250, everybytedecodesasqtdecodesit) {
    for (int byte = 0; byte < 256; ++byte) {
        QStringDecoder decoder("windows-1250");
        ASSERT_TRUE(decoder.isValid());
        const QString reference = decoder.decode(QByteArray(1, static_cast<char>(byte)));
        const char16_t ours = zov::unicodefromansi(static_cast<unsigned char>(byte));
        if (undefinedbyte(byte)) {
            // Qt has no character for these; ours keep the byte's number.
            EXPECT_EQ(ours, byte);
            continue;
        }
        ASSERT_EQ(reference.size(), 1) << std::hex << byte;
        EXPECT_EQ(ours, reference[0].unicode()) << std::hex << byte;
    }
}

TEST(cp1250, everybytesurvivesaroundtrip) {
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(zov::ansifromunicode(zov::unicodefromansi(static_cast<unsigned char>(byte))),
                  byte)
            << std::hex << byte;
    const std::string bytes = allbytes();
    const std::string utf8 = zov::ansitoutf8(bytes);
    EXPECT_EQ(zov::utf8toansi(utf8), bytes);
    // The UTF-8 is the one Qt makes of the same characters.
    QString characters;
    for (const char byte : bytes)
        characters += QChar(zov::unicodefromansi(static_cast<unsigned char>(byte)));
    EXPECT_EQ(utf8, characters.toUtf8().toStdString());
}

TEST(cp1250, characterswithoutabyte) {
    const char32_t cases[] = {0x80, 0x82, 0x9F, 0xC3 /* Ã */, 0x0100, 0x20AD, 0xFFFD, 0x1F600};
    for (const char32_t c : cases)
        EXPECT_EQ(zov::ansifromunicode(c), -1) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(zov::ansifromunicode(0x20AC), 0x80);
    EXPECT_EQ(zov::ansifromunicode(0x02D9), 0xFF);
}

TEST(cp1250, utf8thathasnobytebecomesquestionmarks) {
    const struct {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"\xC4\x8D"
         "a\xC5\xA5",
         "\xE8"
         "a\x9D"},                   // č a ť
        {"\xC3\x83", "?"},           // Ã
        {"\xF0\x9F\x98\x80!", "?!"}, // a character beyond the 16-bit plane
        {"a\xC3", "a?"},             // cut short at the end
        {"\xE2\x82x", "?x"},         // cut short before an ASCII byte
        {"\xC0\x80", "??"},          // overlong form of NUL
        {"\xE0\x80\x80", "?"},       // overlong three-byte form
        {"\xED\xA0\x80", "?"},       // a surrogate
        {"\xF4\x90\x80\x80", "?"},   // beyond U+10FFFF
        {"\x80\xBF", "??"},          // continuation bytes alone
        {"\xFF", "?"},               // never a UTF-8 byte
        {"?", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zov::utf8toansi(c.utf8), c.expected) << c.utf8;
}

} // namespace
