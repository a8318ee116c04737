#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace network {

// One prepared SQLite statement. SQL text is always a fixed literal; every
// value from outside goes in through bind(), never into the text.
class SqlStatement {
public:
    SqlStatement() = default;
    SqlStatement(sqlite3* db, std::string_view sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;

    bool isValid() const { return m_statement != nullptr; }
    // The result code of preparing, or of the last step.
    int resultCode() const { return m_resultCode; }

    // Parameters are numbered from 1, as in "?1".
    SqlStatement& bind(int index, std::string_view text);
    SqlStatement& bind(int index, int64_t value);
    SqlStatement& bind(int index, double value);
    SqlStatement& bindNull(int index);

    // True while a row is available; false when done or on error (see
    // resultCode()).
    bool step();
    // Runs a statement that returns no rows (or whose rows are not needed);
    // true when it finished without error.
    bool run();
    // Ready for new parameters and a new run.
    void reset();

    // Columns of the current row, numbered from 0.
    bool isNull(int column) const;
    int64_t int64At(int column) const;
    double doubleAt(int column) const;
    std::string textAt(int column) const;
    std::optional<int64_t> optionalInt64At(int column) const;

private:
    void finalize();

    sqlite3_stmt* m_statement { nullptr };
    int m_resultCode { 0 };
};

}
