/*
 * Turns a page role into a newly made page of the matching class. Each page is allocated with
 * nothrow new, so a failed allocation gives null rather than an exception, and
 * CN6Transmitter::CreatePages skips a null page. The module owns what is returned and deletes the
 * pages in DestroyPages.
 */
#include "N6Pages.h"

#include <new>

#include "N6PageDevice.h"
#include "N6PageFactory.h"
#include "N6PageLinearization.h"
#include "N6PageLog.h"
#include "N6PageOutputLimits.h"
#include "N6PageOutputValues.h"
#include "N6PageProcessConditions.h"
#include "N6PageTest.h"

CN6Page* CreateN6Page(N6PageRole role, CN6Transmitter* module, QWidget* parent)
{
    switch (role) {
    case N6_PAGE_DEVICE:
        return new (std::nothrow) n6::CPageDevice(module, parent);
    case N6_PAGE_PROCESS_CONDITIONS:
        return new (std::nothrow) n6::CPageProcessConditions(module, parent);
    case N6_PAGE_OUTPUT_VALUES:
        return new (std::nothrow) n6::CPageOutputValues(module, parent);
    case N6_PAGE_OUTPUT_LIMITS:
        return new (std::nothrow) n6::CPageOutputLimits(module, parent);
    case N6_PAGE_TEST:
        return new (std::nothrow) n6::CPageTest(module, parent);
    case N6_PAGE_LINEARIZATION:
        return new (std::nothrow) n6::CPageLinearization(module, parent);
    case N6_PAGE_FACTORY:
        return new (std::nothrow) n6::CPageFactory(module, parent);
    case N6_PAGE_LOG:
        return new (std::nothrow) n6::CPageLog(module, parent);
    // N6_PAGE_ROLES is the count of roles, not a page, so it returns null, as does any value
    // outside the enum.
    case N6_PAGE_ROLES:
        break;
    }
    return nullptr;
}
