#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/** Just enough JSON to read the parity table back: a tree of plain values.
    Numbers are kept as 64-bit integers (the table holds no fractions). */
struct JsonValue
{
    enum class Kind
    {
        null,
        boolean,
        number,
        text,
        array,
        object
    };

    Kind kind = Kind::null;
    bool flag = false;
    int64_t number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> fields;

    const JsonValue& operator[] (const std::string& name) const;
    const JsonValue& operator[] (size_t index) const { return items.at (index); }
    size_t size() const { return items.size(); }
    int32_t asInt() const { return (int32_t) number; }
    std::vector<int32_t> asInts() const;
};

/** Parses a whole JSON text; throws std::runtime_error with the offset on bad input. */
JsonValue parseJson (const std::string& text);
