"""Every XML file the suite ships is read by a standard XML parser (expat): well formed,
and a file with bytes outside ASCII names its encoding in the declaration."""
import re
import sys
import xml.parsers.expat

failures = []
for path in sys.argv[1:]:
    with open(path, "rb") as file:
        content = file.read()
    declaration = re.match(rb'<\?xml[^>]*encoding="([^"]+)"', content)
    if any(byte > 0x7F for byte in content) and not declaration:
        failures.append(f"{path}: bytes outside ASCII without an encoding declaration")
        continue
    parser = xml.parsers.expat.ParserCreate()
    try:
        parser.Parse(content, True)
    except xml.parsers.expat.ExpatError as error:
        failures.append(f"{path}: {error}")
print("\n".join(failures) or f"{len(sys.argv) - 1} files well formed")
sys.exit(1 if failures or len(sys.argv) < 2 else 0)
