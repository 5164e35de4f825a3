#pragma once

#include <httplib.h>
#include <sys/socket.h>

namespace server {

// cpp-httplib's server with a longer queue of connections waiting to be accepted: the library listens
// with a backlog of 5, so a burst of clients connecting at once would wait out SYN retransmits.
// Listening again on a listening socket only changes its backlog.
class HttpListener : public httplib::Server {
public:
    static constexpr int kBacklog = 1024;

    void LengthenBacklog() { ::listen(svr_sock_, kBacklog); }
};

}  // namespace server
