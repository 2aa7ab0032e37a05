/*
 * Puts a script in a temporary folder in place of the service manager control program, named
 * through CCoreRegistration's variable while the object lives; each run appends its arguments as
 * one line to a calls file, which Calls reads back.
 */
#include "ServiceManagerStandIn.h"

#include <QFile>

#include "CoreRegistration.h"

CServiceManagerStandIn::CServiceManagerStandIn() : m_saved(qgetenv(CCoreRegistration::ServiceManagerVariable))
{
    m_folder.Write("systemctl",
                   QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(m_folder.File("calls")).toUtf8());
    QFile::setPermissions(m_folder.File("systemctl"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(CCoreRegistration::ServiceManagerVariable, m_folder.File("systemctl").toLocal8Bit());
}

CServiceManagerStandIn::~CServiceManagerStandIn()
{
    if (m_saved.isEmpty())
        qunsetenv(CCoreRegistration::ServiceManagerVariable);
    else
        qputenv(CCoreRegistration::ServiceManagerVariable, m_saved);
}

QStringList CServiceManagerStandIn::Calls() const
{
    return QString::fromUtf8(m_folder.Read("calls")).split('\n', Qt::SkipEmptyParts);
}
