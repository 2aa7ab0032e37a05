#pragma once
// How every XML file of the suite is parsed (the order, lists, configuration, report
// templates and skins): single-byte text, line ends and blanks as TinyXML's own file
// loading leaves them, and no nesting deeper than any of our files, so that no file can
// exhaust the parser's stack.

#include <string>

class TiXmlDocument;

// False when the buffer is nested too deeply or is no well-formed XML.
bool ParseXmlBuffer(const std::string& buffer, TiXmlDocument* document);
