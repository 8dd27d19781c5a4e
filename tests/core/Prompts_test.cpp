/*
 * Checks that ErrorBoxText appends a full stop only when the message's last character sorts after
 * '.', so '/' gets one, while a quote, ')', '-' or an existing full stop leave the text unchanged,
 * and empty stays empty.
 */
#include "core/Prompts.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorBoxText, EndsWithAFullStopUnlessTheLastCharacterSortsBeforeIt)
{
    const std::pair<QString, QString> cases[] = {
        {"unable to open database file", "unable to open database file."},
        {"'' is not a valid floating point value", "'' is not a valid floating point value."},
        {"Update failed. Found 0 records", "Update failed. Found 0 records."},
        {"ends with a full stop.", "ends with a full stop."},
        {"ends with a quote '", "ends with a quote '"}, // ' sorts before '.'
        {"(x)", "(x)"},
        {"a-", "a-"},
        {"path/", "path/."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(kavlo::ErrorBoxText(message), shown) << message.toStdString();
}

} // namespace
