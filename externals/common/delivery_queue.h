// How a box puts out on the main thread what its store collected elsewhere: a
// queue element that the store's wake (on the engine's I/O thread) or a clock
// sets, and that runs the box's delivery. Max keeps a queue element pending at
// most once however often it is set, so a flood of datagrams asks for one
// delivery, not one each. A delivery takes at most its own limit of items from
// the store and asks for another run when more wait, so that a large backlog
// never holds the main thread for long.
//
// A member of the box's record, constructed with the others; open() in the
// box's setup makes the queue element, close() in its free function ends it
// once nothing can set it any more.
#pragma once

#include "as_method.h"
#include "max_api.h"

namespace zelexternals {

class DeliveryQueue {
public:
    // `Deliver(box)` runs a delivery (behind the exception edge, as every
    // function the host calls).
    template <auto Deliver, typename Box>
    void open(Box *box) {
        qelem_ = qelem_new(box, asMethod<Deliver>());
    }

    void close() {
        if (qelem_) qelem_free(qelem_);
        qelem_ = nullptr;
    }

    // Another run, from any thread.
    void ask() { qelem_set(qelem_); }

    // A store's wake function, with the queue as its argument.
    static void wake(void *queue) { static_cast<DeliveryQueue *>(queue)->ask(); }

    // One delivery: `deliver()` takes what is due and puts it out. When the
    // store says more waits, it asks for the next run right after taking, before
    // any outlet call, so that an outlet that throws strands nothing. Never
    // nested: a patch that runs the main thread's queue from inside an outlet
    // call gets the rest with the next run. A delivery that throws does not
    // stop later ones.
    template <typename Deliver>
    void run(Deliver &&deliver) {
        if (delivering_) {
            ask();
            return;
        }
        struct Delivering {
            bool &flag;
            explicit Delivering(bool &f) : flag(f) { flag = true; }
            ~Delivering() { flag = false; }
        } delivering(delivering_);
        deliver();
    }

private:
    void *qelem_ = nullptr;
    bool delivering_ = false;
};

}  // namespace zelexternals
