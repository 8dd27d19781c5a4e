#include "store/StoreFixture.h"

namespace kavlo::test {

Store::Store(const QString& path)
{
    UConn.setDatabase(path);
}

void Store::lookUp(const QString& rfid)
{
    uCustomers.Open();
    uCustomers.setFiltered(true);
    uCustomers.setFilter(rfidFilter(rfid));
    uCustomers.ExecSQL();
}

void Store::appendHolder(const QString& rfid, const QString& name)
{
    uCustomers.Append();
    uCustomers.FindField("sRFID").setAsString(rfid);
    uCustomers.FindField("sName").setAsString(name);
    uCustomers.FindField("sAddress").setAsString("-");
    uCustomers.FindField("sPhone").setAsString("-");
    uCustomers.Post();
}

} // namespace kavlo::test
