#pragma once
// Field binding: how designer data (JSON files, read as ContentValue) becomes the fields of
// components and records.
//
// A type lists its bindable fields and operations once, in a static Reflect:
//
//   void Chunk::Reflect(engine::Reflector<Chunk>& r) {
//       r.Field("m_endPoint", &Chunk::m_endPoint).Field("m_drawGizmos", &Chunk::m_drawGizmos);
//   }
//
// Every value is checked against its C++ type as it is read; anything unexpected (a wrong
// type, an unknown field, a reference that names nothing) throws a ContentError that names
// the file, the JSON path and what was expected. Fields absent from the data keep the
// default their class gives them.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/ContentValue.h"
#include "platform/math/Color.h"
#include "platform/object/GameObject.h"
#include "platform/object/Ref.h"

namespace engine {

class Component;
class GameObject;
class ResourceStore;
struct BindContext;

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const ContentValue& value, BindContext& ctx)> read;
};

struct OperationInfo {
    std::string name;
    std::function<void(Component& target)> invoke;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // components only
    std::function<bool(const Component&)> isInstance;    // components only
    // Rules that span fields or sibling components, checked once the whole tree is bound
    // (components only; empty when the type has none). Reports through BindContext::Fail.
    std::function<void(const Component&, BindContext&)> check;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
};

// A reference inside the tree being built, resolved once every object of it exists.
struct PendingReference {
    std::string path;       // "Body/Spine" below the tree root ("" = the root itself)
    std::string component;  // type name after ':' in the data, or empty
    std::string jsonPath;
    // Receives the object at the path; returns what was expected if it cannot use it.
    std::function<std::string(GameObject& target)> assign;
};

struct BindContext {
    std::string file;
    std::string jsonPath;
    ResourceStore* resources = nullptr;
    std::vector<PendingReference> references;

    [[noreturn]] void Fail(const std::string& expected) const { throw ContentError(file, jsonPath, expected); }

    // Runs `read` with the JSON path extended by `key` for error messages. The path grows
    // and shrinks in place: a level build binds tens of thousands of fields, and a copy of
    // the path per field was a fifth of the binding's cost. A Fail inside leaves the path
    // as it was at the failure, which the thrown error has already copied.
    template <class F>
    void Child(std::string_view key, F&& read) {
        const size_t saved = jsonPath.size();
        jsonPath += '/';
        jsonPath += key;
        read();
        jsonPath.resize(saved);
    }
    // The same for an array element.
    template <class F>
    void Child(size_t index, F&& read) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        Child(std::string_view(digits, static_cast<size_t>(end - digits)), std::forward<F>(read));
    }
};

template <class E>
struct EnumTraits;  // specialise with: static std::span<const std::pair<std::string_view, E>> Entries();

template <class T, class = void>
struct FieldCodec;

template <class T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : m_info(info) {}

    template <class Owner, class F>
    Reflector& Field(const char* name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "the field must belong to the reflected type or a base");
        m_info.fields.push_back({name, [member](void* self, const ContentValue& value, BindContext& ctx) {
                                     Owner& owner = *static_cast<T*>(self);
                                     FieldCodec<F>::Read(value, owner.*member, ctx);
                                 }});
        return *this;
    }

    template <class Owner>
    Reflector& Operation(const char* name, void (Owner::*operation)()) {
        static_assert(std::is_base_of_v<Owner, T>, "the operation must belong to the reflected type or a base");
        m_info.operations.push_back({name, [operation](Component& target) {
                                         Owner& owner = static_cast<T&>(target);
                                         (owner.*operation)();
                                     }});
        return *this;
    }

private:
    TypeInfo& m_info;
};

template <class T>
concept Reflectable = requires(Reflector<T>& r) {
    T::Reflect(r);
};

// The field table of a plain record type, built once.
template <Reflectable T>
const TypeInfo& RecordInfo() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.type = typeid(T);
        Reflector<T> r(i);
        T::Reflect(r);
        return i;
    }();
    return info;
}

// Reads a JSON object into the fields of `self` (whose table is `info`); `skip` lists keys
// that belong to the container rather than to the type ("type", "enabled").
void ReadFields(const TypeInfo& info, void* self, const ContentValue& object, BindContext& ctx,
                std::initializer_list<std::string_view> skip = {});

// ---- codecs ------------------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
    static void Read(const ContentValue& j, bool& out, BindContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("expected true or false");
        out = j.get<bool>();
    }
};

template <>
struct FieldCodec<float> {
    static void Read(const ContentValue& j, float& out, BindContext& ctx) {
        if (!j.is_number()) ctx.Fail("expected a number");
        double v = j.get<double>();
        if (!std::isfinite(v) || std::abs(v) > 3.0e38) ctx.Fail("expected a finite 32-bit number");
        out = static_cast<float>(v);
    }
};

template <>
struct FieldCodec<int> {
    static void Read(const ContentValue& j, int& out, BindContext& ctx) {
        if (!j.is_number_integer()) ctx.Fail("expected an integer");
        // Read as unsigned, a value above INT64_MAX would wrap to a small negative one.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
            ctx.Fail("expected a 32-bit integer");
        int64_t v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) ctx.Fail("expected a 32-bit integer");
        out = static_cast<int>(v);
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const ContentValue& j, std::string& out, BindContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a string");
        out = j.get<std::string>();
    }
};

template <int N>
inline void ReadNumbers(const ContentValue& j, float* out, BindContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) ctx.Fail(std::string("expected ") + what);
    double values[N];
    const size_t numbers = j.LeadingNumbers(values, N);
    for (int i = 0; i < N; ++i) {
        if (static_cast<size_t>(i) >= numbers) ctx.Fail(std::string("expected ") + what);
        double v = values[i];
        if (!std::isfinite(v) || std::abs(v) > 3.0e38) ctx.Fail(std::string("expected ") + what + " (finite, 32-bit)");
        out[i] = static_cast<float>(v);
    }
}

template <>
struct FieldCodec<glm::vec2> {
    static void Read(const ContentValue& j, glm::vec2& out, BindContext& ctx) {
        ReadNumbers<2>(j, &out.x, ctx, "an array of 2 numbers");
    }
};
template <>
struct FieldCodec<glm::vec3> {
    static void Read(const ContentValue& j, glm::vec3& out, BindContext& ctx) {
        ReadNumbers<3>(j, &out.x, ctx, "an array of 3 numbers");
    }
};
template <>
struct FieldCodec<glm::vec4> {
    static void Read(const ContentValue& j, glm::vec4& out, BindContext& ctx) {
        ReadNumbers<4>(j, &out.x, ctx, "an array of 4 numbers");
    }
};

// [x, y, z] Euler degrees, or [x, y, z, w] quaternion.
template <>
struct FieldCodec<glm::quat> {
    static void Read(const ContentValue& j, glm::quat& out, BindContext& ctx);
};

// [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static void Read(const ContentValue& j, Color& out, BindContext& ctx);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const ContentValue& j, E& out, BindContext& ctx) {
        auto entries = EnumTraits<E>::Entries();
        std::string names;
        for (const auto& [name, value] : entries) {
            if ((j.is_string() && j.get<std::string>() == name) ||
                (j.is_number_integer() && j.get<int64_t>() == static_cast<int64_t>(value))) {
                out = value;
                return;
            }
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        ctx.Fail("expected one of " + names);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const ContentValue& j, std::vector<T>& out, BindContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected an array");
        // Read in place: references inside the tree remember the address of each element.
        out.assign(j.size(), T{});
        for (size_t i = 0; i < j.size(); ++i) ctx.Child(i, [&] { FieldCodec<T>::Read(j[i], out[i], ctx); });
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(const ContentValue& j, std::array<T, N>& out, BindContext& ctx) {
        if (!j.is_array() || j.size() != N) ctx.Fail("expected an array of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i) ctx.Child(i, [&] { FieldCodec<T>::Read(j[i], out[i], ctx); });
    }
};

template <Reflectable T>
struct FieldCodec<T> {
    static void Read(const ContentValue& j, T& out, BindContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected an object");
        ReadFields(RecordInfo<T>(), &out, j, ctx);
    }
};

// Splits "#Body/Spine:CapsuleCollider" into its path and component type.
void ParseTreeReference(const ContentValue& j, BindContext& ctx, std::string* path, std::string* component);
// Whether the component's registered type (or one of its bases) is named `typeName`.
bool ComponentHasTypeName(const Component& component, const std::string& typeName);
// The registered component type of that name, or null.
const TypeInfo* FindComponentType(const std::string& typeName);

template <>
struct FieldCodec<Ref<GameObject>> {
    static void Read(const ContentValue& j, Ref<GameObject>& out, BindContext& ctx);
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Read(const ContentValue& j, Ref<T>& out, BindContext& ctx) {
        out.Reset();
        if (j.is_null()) return;
        PendingReference ref;
        ParseTreeReference(j, ctx, &ref.path, &ref.component);
        ref.jsonPath = ctx.jsonPath;
        // Null for no named type; ParseTreeReference has refused a name that is not registered.
        const TypeInfo* wanted = ref.component.empty() ? nullptr : FindComponentType(ref.component);
        ref.assign = [&out, wanted](GameObject& target) -> std::string {
            for (const auto& component : target.Components()) {
                T* candidate = dynamic_cast<T*>(component.get());
                if (!candidate || candidate->IsDestroyed()) continue;
                if (!wanted || wanted->isInstance(*candidate)) {
                    out = candidate;
                    return {};
                }
            }
            return "expected an object carrying a component of the referenced type";
        };
        ctx.references.push_back(std::move(ref));
    }
};

}  // namespace engine
