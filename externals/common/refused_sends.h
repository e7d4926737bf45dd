// What a box that sends through its share of the engine (nodes, timecode) says
// on the Max Console about sends the system refuses, in the controller's words
// (send_health.h): "cannot send to 10.1.2.3: Network is unreachable" at most
// once a second, and "sending to 10.1.2.3 works again" once a datagram goes out
// after that. The engine's I/O thread sets the queue element whenever some
// destination's health changes; the box reads its own on the main thread.
//
// A member of the box's record, constructed with the others; open() once the
// box has its share of the engine, close() before the share goes.
#pragma once

#include "as_method.h"
#include "max_api.h"

#include "artnet/engine/engine_share.h"
#include "engine/send_health.h"

namespace zelexternals {

class RefusedSends {
public:
    // `Report(box)` is the queue element's function; it calls report().
    template <auto Report, typename Box>
    void open(Box *box, zelartnet::ListenerShare &share) {
        qelem_ = qelem_new(box, asMethod<Report>());
        share.setHealthWake(qelem_set, qelem_);
    }

    // No wake after this, and none pending; the share may be null (a box
    // whose engine never started).
    void close(zelartnet::ListenerShare *share) {
        if (share) share->setHealthWake(nullptr, nullptr);
        if (qelem_) qelem_free(qelem_);
        qelem_ = nullptr;
    }

    // Main thread: posts what changed for the destination of the box's last send.
    void report(t_object *box, const zelartnet::ListenerShare &share) {
        for (const auto &line : lines_.after(share.sendHealth(), static_cast<double>(gettime()))) {
            if (line.error) {
                object_error(box, "%s", line.text.c_str());
            } else {
                object_post(box, "%s", line.text.c_str());
            }
        }
    }

private:
    void *qelem_ = nullptr;
    zelengine::SendHealthLines lines_;  // main thread only
};

}  // namespace zelexternals
