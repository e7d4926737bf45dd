// The five attributes of zel.artnet.timecode: declaration, clip filters,
// inspector metadata and the setters. The destination is chosen as a
// controller's is, with the same three attributes, but broadcast by default.
// Values live in the record, so the host's getters read them; the setters take
// the box's lock, which the clock takes to read them.

#include "artnet_timecode.h"
#include "atom_text.h"
#include "attribute_table.h"
#include "destination_settings.h"
#include "timecode_store.h"
#include "number_setting.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

using Guard = std::lock_guard<std::mutex>;
using zelartnet_timecode::TimecodeType;

using zelexternals::hasValue;

// A type by name or by its Art-Net number; anything else is refused and the
// type in force stays.
t_max_err type_set(t_artnet_timecode *x, void *attr, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    TimecodeType wanted = TimecodeType::smpte;
    if (atom_gettype(argv) == A_SYM) {
        if (!zelartnet_timecode::typeFromName(zelexternals::atomText(argv), &wanted)) {
            object_error(&x->header, "type: \"%s\" is not a timecode type (film, ebu, df, smpte or 0 to 3)",
                         zelexternals::atomText(argv).c_str());
            return MAX_ERR_NONE;
        }
    } else {
        double number = 0;
        if (!zelexternals::numberSetting(&x->header, attr, argc, argv, &number)) return MAX_ERR_NONE;
        if (number != std::floor(number) || number < 0 || number > 3) {
            object_error(&x->header, "type: %s is not a timecode type (film, ebu, df, smpte or 0 to 3)",
                         zelexternals::atomText(argv).c_str());
            return MAX_ERR_NONE;
        }
        wanted = static_cast<TimecodeType>(static_cast<int>(number));
    }
    Guard guard(x->mutex);
    const auto before = static_cast<TimecodeType>(x->type);
    x->type = static_cast<t_atom_long>(wanted);
    if (before != wanted) artnet_timecode_type_changed(x, before);
    return MAX_ERR_NONE;
}

t_max_err stream_set(t_artnet_timecode *x, void *attr, long argc, t_atom *argv) {
    t_atom_long stream = 0;
    if (!zelexternals::clampedSetting(&x->header, attr, argc, argv, -1, 255, &stream)) return MAX_ERR_NONE;
    Guard guard(x->mutex);
    x->stream = stream;
    if (x->store) x->store->setStreamFilter(static_cast<int>(stream));
    return MAX_ERR_NONE;
}

using AttributeDeclaration = zelexternals::AttributeDeclaration<t_artnet_timecode>;

using zelexternals::atEdge;

const AttributeDeclaration attributes[] = {
    {"type", "atom_long", "Timecode Type", "enumindex", false, 0, 0, offsetof(t_artnet_timecode, type),
     nullptr, atEdge<type_set>, "film ebu df smpte"},
    {"stream", "atom_long", "Stream (-1 Any)", nullptr, true, -1, 255, offsetof(t_artnet_timecode, stream),
     nullptr, atEdge<stream_set>},
};

}  // namespace

void artnet_timecode_register_attributes(t_class *c) {
    zelexternals::declareAttributes(c, attributes, zelexternals::destinationAttributes<t_artnet_timecode>());
}
