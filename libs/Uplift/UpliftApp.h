#pragma once
// The update program's application object: trace log, language, texts and the skin engine;
// its start-up chooses the mode from the command line and runs it to the end.

#include "CeySkin.h"
#include "WinAppEx.h"
#include "XmlTranslator.h"

class CUpliftApp : public CWinAppEx
{
public:
    static constexpr unsigned kTextsResourceId = 133;
    // How the program is called, in the program's language.

    CUpliftApp();
    ~CUpliftApp() override;

    // Always FALSE: the program ends when its start-up has run.
    BOOL InitInstance();

    // What follows the program's path, without blanks and double quotes at both ends.
    static QString RestartCommand(const QStringList& arguments);
    // The usage text ("--help" prints it, a wrong command line shows it under box 104).
    QString Usage() const;

    CXmlTranslator m_translator;
    CCeySkin m_skin;
};
