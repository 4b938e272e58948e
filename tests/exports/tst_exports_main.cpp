// The export card's units: the wizard's rules, the texts, the estimate and the list's clock.

#include "tst_exports_card.h"
#include "tst_exports_model.h"
#include "tst_exports_requests.h"
#include "ui/i18n/Localisation.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        talvo::exports::ExportModelTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        talvo::exports::ExportRequestsTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        talvo::exports::ExportCardTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
