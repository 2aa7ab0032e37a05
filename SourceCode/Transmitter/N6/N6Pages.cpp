#include "N6Pages.h"

#include <new>

#include "N6PageDevice.h"
#include "N6PageProcessConditions.h"
#include "N6PageOutputLimits.h"
#include "N6PageOutputValues.h"
#include "N6PageFactory.h"
#include "N6PageLinearization.h"
#include "N6PageLog.h"
#include "N6PageTest.h"
#include "N6PlainPage.h"

namespace {

constexpr unsigned IDS_DEVICE_PAGE = 1017;

std::vector<std::uint8_t> Repeat(std::uint8_t number, int times)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(times), number);
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// The pages by role: dialog, tool bar command and icon, name, read and write commands, cyclic command.
N6PageDescription Description(N6PageRole role)
{
    switch (role) {
    case N6_PAGE_DEVICE:
        return {1000, 123, 1008, IDS_DEVICE_PAGE, "", {0, 15, 148, 149, 158, 163}, {6, 59, 150, 159, 164, 166}, 3, true};
    case N6_PAGE_PROCESS_CONDITIONS:
        return {1006, 127, 1015, 0, "Prozessbedingungen", {12, 13, 144, 151, 156}, {17, 18, 152, 157}, 3, true};
    case N6_PAGE_OUTPUT_VALUES:
        return {1005, 125, 1014, 0, "Ausgangsgrößen", {3, 14, 15, 134, 144}, {34, 44, 53, 135}, 3, true};
    case N6_PAGE_OUTPUT_LIMITS:
        return {1004, 126, 1013, 0, "Ausgangsgrenzen", {153, 153, 3, 48}, {154, 154}, 3, true};
    case N6_PAGE_TEST:
        return {1007, 124, 1016, 0, "Test", {48}, {}, 3, true};
    case N6_PAGE_LINEARIZATION:
        // Polls only while it averages a current.
        return {1002, 128, 1011, 0, "Linearisierung", Join({{142, 144}, Repeat(146, 13), {200, 202, 204}}),
                Join({Repeat(147, 13), {201, 203, 145, 143}}), 3, false};
    case N6_PAGE_FACTORY:
        return {1001, 130, 1009, 0, "Factory", {190, 205, 206}, {139, 155}, 3, true};
    case N6_PAGE_LOG:
        return {1003, 129, 1012, 0, "Log", {}, {}, -1, false};
    case N6_PAGE_ROLES:
        break;
    }
    return {};
}

} // namespace

CN6Page* CreateN6Page(N6PageRole role, CN6Transmitter* module, QWidget* parent)
{
    if (role < 0 || role >= N6_PAGE_ROLES)
        return nullptr;
    if (role == N6_PAGE_DEVICE)
        return new (std::nothrow) n6::CPageDevice(module, parent);
    if (role == N6_PAGE_PROCESS_CONDITIONS)
        return new (std::nothrow) n6::CPageProcessConditions(module, parent);
    if (role == N6_PAGE_OUTPUT_LIMITS)
        return new (std::nothrow) n6::CPageOutputLimits(module, parent);
    if (role == N6_PAGE_OUTPUT_VALUES)
        return new (std::nothrow) n6::CPageOutputValues(module, parent);
    if (role == N6_PAGE_LINEARIZATION)
        return new (std::nothrow) n6::CPageLinearization(module, parent);
    if (role == N6_PAGE_FACTORY)
        return new (std::nothrow) n6::CPageFactory(module, parent);
    if (role == N6_PAGE_TEST)
        return new (std::nothrow) n6::CPageTest(module, parent);
    if (role == N6_PAGE_LOG)
        return new (std::nothrow) n6::CPageLog(module, parent);
    return new (std::nothrow) CN6PlainPage(Description(role), module, parent);
}
