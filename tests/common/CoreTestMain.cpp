#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include "common/TestZone.h"

int main(int argc, char** argv)
{
    kavlo::test::UseTestTimeZone();
    QCoreApplication app(argc, argv);
    // Amounts in the tests are written with '.' as decimal separator and ','
    // between thousands; tests of other locales set their own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
