#include "store/Holders.h"

#include "store/CustomerFilter.h"

namespace kavlo::store {

Holders::Holders(Connection& conn)
    : uCustomers(conn)
{
}

bool Holders::show(const QString& rfid, const QString& newHolderName)
{
    uCustomers.setFiltered(true);
    uCustomers.setFilter(CustomerFilter::forRfid(rfid));
    uCustomers.ExecSQL();
    // Whether a row is there, not how many: counting would read on past it.
    if (uCustomers.hasCurrentRow()) {
        uCustomers.Edit();
        return true;
    }
    uCustomers.Append();
    uCustomers.FindField(QStringLiteral("sRFID")).setAsString(rfid);
    uCustomers.FindField(QStringLiteral("sName")).setAsString(newHolderName);
    uCustomers.FindField(QStringLiteral("sAddress")).setAsString(QStringLiteral("-"));
    uCustomers.FindField(QStringLiteral("sPhone")).setAsString(QStringLiteral("-"));
    uCustomers.Post();
    // Read again, so the new holder stands as stored, with the key the
    // database gave it.
    uCustomers.ExecSQL();
    return false;
}

void Holders::saveEdits()
{
    if (uCustomers.State() == DataSetState::Edit)
        uCustomers.Post();
}

void Holders::close()
{
    saveEdits();
    uCustomers.Close();
}

} // namespace kavlo::store
