#pragma once
// Input as a person gives it on an X display: through the server's XTEST extension, from a
// connection of its own, so the program reads it from its connection as it reads a mouse's.
// Each call returns once the server has carried it out.

#include <QPoint>
#include <QString>
#include <cstdint>

struct xcb_connection_t;

class CXInput
{
public:
    explicit CXInput(const QString& display);
    ~CXInput();
    CXInput(const CXInput&) = delete;
    CXInput& operator=(const CXInput&) = delete;

    bool IsOpen() const { return m_connection != nullptr; }
    // A left click at a point of the screen.
    void Click(const QPoint& global);
    // A key by its symbol (X keysym, e.g. 0x20 for Space), pressed or let go; a press of a key
    // that is down is a repeat.
    void Key(std::uint32_t keysym, bool press);

private:
    void Fake(std::uint8_t type, std::uint8_t detail, const QPoint& global = {});
    void Sync();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};
