/*
 * Checks the lookup of program texts by number and the parser for the table's text form.
 * LoadString is used in both forms, one returning the text and one filling a string and telling
 * whether the number was found.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, TextsOfTheProgram)
{
    EXPECT_EQ(LoadString(57344), "Lattica 2.0");
    EXPECT_EQ(LoadString(128), "Lattica");
    QString s;
    EXPECT_TRUE(LoadString(228, s));
    EXPECT_EQ(s, "An Error Occurred.");
    // s still holds the error text here, so the next check shows that a failed lookup empties it.
    EXPECT_FALSE(LoadString(0xFFFFu, s));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(LoadString(0xFFFFu).isEmpty());
}

TEST(StringTable, Format)
{
    const auto entries = string_table::Parse(QStringLiteral("# comment\r\n"
                                                            "1\tWarning!\\n\\nLine\\tTab \r\n"
                                                            "2\tback\\\\n slash \\x kept\n"
                                                            "3\t\n"
                                                            "no tab here\n"
                                                            "x\tnot a number\n"
                                                            "\tno id\n"
                                                            "4\ta\tb\n"));
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].id, 1u);
    EXPECT_EQ(entries[0].text, "Warning!\n\nLine\tTab "); // trailing blanks kept
    // The doubled backslash is read first as a pair, so the n after it stays a letter.
    EXPECT_EQ(entries[1].text, "back\\n slash \\x kept");
    EXPECT_EQ(entries[2].text, "");
    EXPECT_EQ(entries[3].text, "a\tb");
}

} // namespace
