#include <QApplication>
#include <QLocale>

#include <cstdlib>

#include <gtest/gtest.h>

#include "common/TestZone.h"

int main(int argc, char** argv)
{
    kavlo::test::UseTestTimeZone();
    // ctest lists the tests by running this binary, and no display may be
    // there; offscreen unless the caller chose a platform (xvfb runs).
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
