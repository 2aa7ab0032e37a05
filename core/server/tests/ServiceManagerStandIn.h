#pragma once
// A stand-in for the user's service manager control program: while the object lives, the
// core (in this process and in the programs it starts) runs it in place of "systemctl", and
// it only notes its arguments, one call a line. No test may stop or reload anything in the
// service manager of the user who runs the tests.

#include <QByteArray>
#include <QStringList>

#include "TestSupport.h"

class CServiceManagerStandIn
{
public:
    CServiceManagerStandIn();
    ~CServiceManagerStandIn();
    CServiceManagerStandIn(const CServiceManagerStandIn&) = delete;
    CServiceManagerStandIn& operator=(const CServiceManagerStandIn&) = delete;

    // The calls so far, each as its arguments joined by spaces.
    QStringList Calls() const;

private:
    CTestFolder m_folder;
    QByteArray m_saved;
};
