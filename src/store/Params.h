#pragma once

#include <QString>
#include <QVariant>

#include <map>

namespace kavlo::store {

class Statement;

// The values of a statement's named parameters (":name" in its text).
class Param {
public:
    void setAsString(const QString& value) { m_value = value; }
    void setAsFloat(double value) { m_value = value; }
    const QVariant& value() const { return m_value; }

private:
    QVariant m_value; // invalid: NULL
};

class Params {
public:
    // The parameter of that name, created on first use.
    Param& ParamByName(const QString& name) { return m_params[name]; }
    // The parameter of that name, or nullptr.
    Param* FindParam(const QString& name);
    void clear() { m_params.clear(); }
    // Binds every value by its name; throws when the statement lacks one.
    void bindTo(Statement& stmt) const;

private:
    std::map<QString, Param> m_params;
};

} // namespace kavlo::store
