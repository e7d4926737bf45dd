// A box's attributes as a table of declarations, put on its class in table
// order: each with its type, its field, an optional clip range and inspector
// style, its own getter and setter where the host's will not do, its label, its
// place in the inspector and the category "Settings".
#pragma once

#include "as_method.h"
#include "max_api.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace zelexternals {

template <typename Box>
struct AttributeDeclaration {
    using Getter = t_max_err (*)(Box *, void *, long *, t_atom **);
    using Setter = t_max_err (*)(Box *, void *, long, t_atom *);

    const char *name;
    const char *type;
    const char *label;
    const char *style;  // null: none
    bool clip;
    double clipMin;
    double clipMax;
    std::size_t offset;
    // Behind the edge (atEdge<F>, as_method.h), as everything the host calls.
    EdgeFunction<std::remove_pointer_t<Getter>> getter;  // null: the host's, reading the field at offset
    EdgeFunction<std::remove_pointer_t<Setter>> setter;  // null: the host's
    const char *enumValues = nullptr;                    // the names of an "enumindex" style
};

namespace detail {

template <typename Box>
void declareAttribute(t_class *c, const AttributeDeclaration<Box> &a, int order) {
    t_object *attr =
        attr_offset_new(a.name, gensym(a.type), 0, nullptr, nullptr, static_cast<long>(a.offset));
    class_addattr(c, attr);
    void *declared = class_attr_get(c, gensym(a.name));
    if (a.clip) attr_addfilter_clip(declared, a.clipMin, a.clipMax, 1, 1);
    if (a.getter) object_method(declared, gensym("setmethod"), gensym("get"), a.getter.asMethod());
    if (a.setter) object_method(declared, gensym("setmethod"), gensym("set"), a.setter.asMethod());
    if (a.style) class_attr_addattr_parse(c, a.name, "style", gensym("symbol"), 0, a.style);
    if (a.enumValues) class_attr_addattr_parse(c, a.name, "enumvals", gensym("atom"), 0, a.enumValues);
    class_attr_addattr_format(c, a.name, "label", gensym("symbol"), 0, "s", gensym_tr(a.label));
    const std::string orderText = std::to_string(order);
    class_attr_addattr_parse(c, a.name, "order", gensym("long"), 0, orderText.c_str());
    class_attr_addattr_parse(c, a.name, "category", gensym("symbol"), 0, str_tr("Settings"));
}

}  // namespace detail

// The tables one after the other, numbered on in the inspector's order.
template <typename... Table>
void declareAttributes(t_class *c, const Table &...tables) {
    int order = 0;
    const auto declare = [&](const auto &table) {
        for (const auto &a : table) detail::declareAttribute(c, a, ++order);
    };
    (declare(tables), ...);
}

// One attribute's value at creation, before the box's arguments apply.
struct AttributeDefault {
    enum class Kind { integer, real, symbol };
    AttributeDefault(const char *attribute, int value)
        : name(attribute), kind(Kind::integer), integer(value) {}
    AttributeDefault(const char *attribute, double value) : name(attribute), kind(Kind::real), real(value) {}
    AttributeDefault(const char *attribute, const char *value)
        : name(attribute), kind(Kind::symbol), symbol(value) {}

    const char *name;
    Kind kind;
    t_atom_long integer = 0;
    double real = 0;
    const char *symbol = nullptr;
};

// Sets each attribute through its setter, in the order given, as a patch would.
inline void setDefaults(t_object *box, std::initializer_list<AttributeDefault> defaults) {
    for (const AttributeDefault &d : defaults) {
        switch (d.kind) {
        case AttributeDefault::Kind::integer:
            object_attr_setlong(box, gensym(d.name), d.integer);
            break;
        case AttributeDefault::Kind::real:
            object_attr_setfloat(box, gensym(d.name), d.real);
            break;
        case AttributeDefault::Kind::symbol:
            object_attr_setsym(box, gensym(d.name), gensym(d.symbol));
            break;
        }
    }
}

}  // namespace zelexternals
