#include "store/StoreFixture.h"

namespace kavlo::test {

QString rfidFilter(const QString& rfid)
{
    QString quoted = rfid;
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("sRFID = '%1'").arg(quoted);
}

Store::Store(const QString& path)
{
    UConn.setDatabase(path);
}

void Store::saveSale(const QString& rfid, double amount)
{
    uqSave.setActive(false);
    uqSave.setSQL(kSaleInsert);
    uqSave.ParamByName("rfidno").setAsString(rfid);
    uqSave.ParamByName("amount").setAsFloat(amount);
    uqSave.ExecSQL();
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
