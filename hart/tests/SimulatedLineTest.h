#pragma once
// A test on the simulated device that starts identified, so that long frames reach it.

#include <gtest/gtest.h>

#include "HartTestSupport.h"

class CSimulatedLineTest : public ::testing::Test
{
protected:
    explicit CSimulatedLineTest(int rwTimeout = 150, const QString& model = QString()) : line(rwTimeout, model) {}

    void SetUp() override
    {
        ASSERT_TRUE(line.port.IsOpen());
        ASSERT_TRUE(line.Identify());
    }

    CHartCommand Command(int number)
    {
        CHartCommand command;
        EXPECT_TRUE(line.driver.GetCommand(number, command)) << number;
        return command;
    }

    QString Text(const char* key) const { return line.driver.Translate(QString::fromLatin1(key)); }

    CSimulatedLine line;
};
