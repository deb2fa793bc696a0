/*
 * Puts a read-only handle over nlohmann::json, so that users of the header never meet the parser.
 * A handle is a shared document plus a raw pointer to one node in it; children copy the document
 * pointer, which keeps their node alive after the parent handle is gone. Of turns the pointer back
 * into a parser node, or into a shared null for an empty handle, so the questions below need no
 * null checks. parse and get translate parser exceptions into ParseError and TypeError.
 */
#include "platform/content/ContentValue.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "platform/content/ContentJsonInternal.h"

namespace engine {

namespace {
// A value's node is a node of the parsed document; the type the header names is only a tag.
const nlohmann::json& Of(const ContentValue::Node* node) {
    // Static because a reference to it is returned and must outlive the call.
    static const nlohmann::json null;
    return node ? *reinterpret_cast<const nlohmann::json*>(node) : null;
}
const ContentValue::Node* NodeOf(const nlohmann::json& json) {
    return reinterpret_cast<const ContentValue::Node*>(&json);
}

template <class T>
T Convert(const nlohmann::json& j) {
    // The parser casts between number types without complaint: get<int>() of 2.7 gives 2. A wrong
    // kind, such as a string, throws, so a codec that wants whole numbers has to check
    // is_number_integer first.
    try {
        return j.get<T>();
    } catch (const nlohmann::json::exception& e) {
        throw ContentValue::TypeError(e.what());
    }
}
}  // namespace

ContentValue ToContent(std::shared_ptr<const nlohmann::json> document) {
    const nlohmann::json* root = document.get();
    return ContentValue(std::move(document), NodeOf(*root));
}

const nlohmann::json& JsonOf(const ContentValue& value) {
    return Of(value.RawNode());
}

ContentValue ContentValue::parse(std::string_view text) {
    try {
        return ToContent(std::make_shared<const nlohmann::json>(nlohmann::json::parse(text)));
    } catch (const nlohmann::json::exception& e) {  // syntax, and numbers out of range (1e400)
        throw ParseError(e.what());
    }
}

bool ContentValue::is_null() const {
    return Of(m_node).is_null();
}
bool ContentValue::is_boolean() const {
    return Of(m_node).is_boolean();
}
bool ContentValue::is_number() const {
    return Of(m_node).is_number();
}
bool ContentValue::is_number_integer() const {
    return Of(m_node).is_number_integer();
}
bool ContentValue::is_number_unsigned() const {
    return Of(m_node).is_number_unsigned();
}
bool ContentValue::is_number_float() const {
    return Of(m_node).is_number_float();
}
bool ContentValue::is_string() const {
    return Of(m_node).is_string();
}
bool ContentValue::is_array() const {
    return Of(m_node).is_array();
}
bool ContentValue::is_object() const {
    return Of(m_node).is_object();
}

size_t ContentValue::size() const {
    const nlohmann::json& j = Of(m_node);
    // The parser counts a string or number as size 1; here they are 0, so begin() equals end() and
    // walking them does nothing.
    return j.is_array() || j.is_object() ? j.size() : 0;
}

ContentValue ContentValue::operator[](size_t index) const {
    const nlohmann::json& j = Of(m_node);
    // The parser leaves an index past the end undefined, so it is caught here. The int overload's
    // -1 arrives as the largest size_t and gives null too.
    if (!j.is_array() || index >= j.size()) return {};
    return ContentValue(m_document, NodeOf(j[index]));
}

ContentValue ContentValue::operator[](std::string_view key) const {
    const nlohmann::json& j = Of(m_node);
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it == j.end() ? ContentValue() : ContentValue(m_document, NodeOf(*it));
}

ContentValue ContentValue::at(size_t index) const {
    if (!is_array() || index >= size()) throw TypeError("no element " + std::to_string(index) + " in " + type_name());
    return (*this)[index];
}

ContentValue ContentValue::at(std::string_view key) const {
    // Tests presence, not value: an explicitly null member is returned, where operator[] alone
    // could not tell it from a missing one.
    if (!contains(key)) throw TypeError("no member '" + std::string(key) + "' in " + type_name());
    return (*this)[key];
}

const char* ContentValue::type_name() const {
    return Of(m_node).type_name();
}

bool ContentValue::contains(std::string_view key) const {
    const nlohmann::json& j = Of(m_node);
    return j.is_object() && j.find(key) != j.end();
}

template <class T>
T ContentValue::get() const {
    return Convert<T>(Of(m_node));
}
// The types codecs read; another needs a line here.
template bool ContentValue::get<bool>() const;
template int ContentValue::get<int>() const;
template unsigned ContentValue::get<unsigned>() const;
template int64_t ContentValue::get<int64_t>() const;
template uint64_t ContentValue::get<uint64_t>() const;
template float ContentValue::get<float>() const;
template double ContentValue::get<double>() const;
template std::string ContentValue::get<std::string>() const;

size_t ContentValue::LeadingNumbers(double* out, size_t count) const {
    const nlohmann::json& j = Of(m_node);
    if (!j.is_array()) return 0;
    const size_t n = std::min(count, j.size());
    for (size_t i = 0; i < n; ++i) {
        const nlohmann::json& element = j[i];
        // [1, 2, "x", 4] with count 4 writes 1 and 2 and returns 2; the rest of `out` keeps what
        // it held.
        if (!element.is_number()) return i;
        out[i] = element.get<double>();
    }
    return n;
}

std::string ContentValue::dump() const {
    return Of(m_node).dump();
}

namespace {
// An object's members as the parser keeps them; an iterator over them is one pointer, so it
// travels inside ContentValue::Iterator without the header naming the parser.
using MemberCursor = nlohmann::json::object_t::const_iterator;
// Pack and Unpack copy raw bytes, which needs a trivially copyable type of equal size; a library
// with larger iterators stops the build here.
static_assert(sizeof(MemberCursor) == sizeof(const void*) && std::is_trivially_copyable_v<MemberCursor>);

// Copied byte for byte (the browser build's library has no std::bit_cast).
const void* Pack(MemberCursor it) {
    const void* packed;
    std::memcpy(&packed, &it, sizeof packed);
    return packed;
}
MemberCursor Unpack(const void* packed) {
    MemberCursor it;
    std::memcpy(static_cast<void*>(&it), &packed, sizeof it);
    return it;
}
}  // namespace

ContentValue::Iterator::Iterator(ContentValue container, size_t index)
    : m_container(std::move(container)), m_index(index) {
    const nlohmann::json& j = JsonOf(m_container);
    if (!j.is_object()) return;
    const auto& members = j.get_ref<const nlohmann::json::object_t&>();
    // Indexes past the last go straight to end(), so making end() does not walk the tree; other
    // positions cost `index` steps.
    m_cursor =
        Pack(index >= members.size() ? members.end() : std::next(members.begin(), static_cast<std::ptrdiff_t>(index)));
}

ContentValue::Iterator& ContentValue::Iterator::operator++() {
    const nlohmann::json& j = JsonOf(m_container);
    // Tests the old index, so the cursor never passes end(). With three members, m_index 2 moves
    // the cursor to end() and then becomes 3.
    if (j.is_object() && m_index < j.size()) m_cursor = Pack(std::next(Unpack(m_cursor)));
    ++m_index;
    return *this;
}

ContentValue ContentValue::Iterator::value() const {
    const nlohmann::json& j = JsonOf(m_container);
    if ((!j.is_array() && !j.is_object()) || m_index >= j.size()) return {};
    if (j.is_object()) return ContentValue(m_container.m_document, NodeOf(Unpack(m_cursor)->second));
    return ContentValue(m_container.m_document, NodeOf(j[m_index]));
}

const std::string& ContentValue::Iterator::key() const {
    const nlohmann::json& j = JsonOf(m_container);
    if (!j.is_object() || m_index >= j.size())
        throw TypeError("a member name asked of something that is not an object's member");
    // The string belongs to the document, so the reference holds only while some handle keeps that
    // document alive.
    return Unpack(m_cursor)->first;
}

ContentValue::Iterator ContentValue::find(std::string_view key) const {
    const nlohmann::json& j = Of(m_node);
    if (!j.is_object()) return end();
    const auto& members = j.get_ref<const nlohmann::json::object_t&>();
    auto it = members.find(key);
    if (it == members.end()) return end();
    // Built at the end to skip the constructor's walk, then index and cursor are both set.
    // Iterators compare by m_index alone, so it must match the cursor: "b" among a, b, c gets 1.
    Iterator found(*this, members.size());
    found.m_index = static_cast<size_t>(std::distance(members.begin(), it));
    found.m_cursor = Pack(it);
    return found;
}

}  // namespace engine
