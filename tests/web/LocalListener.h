/*
 * Listens on a loopback port for the lifetime of the object and records clients on a background
 * thread. The constructor opens the socket and starts Run, which counts each accepted client,
 * stores up to 200 bytes from one recv and closes it. Callers read the results through an atomic
 * counter and a string guarded by a mutex. If the socket cannot be set up, no thread starts and
 * port() stays 0.
 */
#pragma once
// A TCP listener on 127.0.0.1 of this machine that counts what reaches it: the stand-in
// for a local service a hostile page might try to reach. Nothing is ever sent from it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace lvtest {

class LocalListener {
public:
    LocalListener() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        // The zeroed address asks bind for port 0, so the system picks a free port and getsockname
        // reads it back.
        if (socket_ == INVALID_SOCKET || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(socket_, 16) != 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        accepted_ = WSACreateEvent();
        stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // This also makes the socket non-blocking, which lets the accept loop in Run end once no
        // client is waiting.
        WSAEventSelect(socket_, accepted_, FD_ACCEPT);
        thread_ = std::thread([this] { Run(); });
    }
    ~LocalListener() {
        // The thread must have ended before the socket and events it uses are closed.
        if (stop_) SetEvent(stop_);
        if (thread_.joinable()) thread_.join();
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        if (accepted_) WSACloseEvent(accepted_);
        if (stop_) CloseHandle(stop_);
        WSACleanup();
    }
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }
    // The first bytes of every connection, for the failure message.
    std::string received() {
        std::lock_guard<std::mutex> guard(lock_);
        return received_;
    }

private:
    void Run() {
        HANDLE waits[2] = {stop_, accepted_};
        // Index 0 is stop_, and the lowest signalled index is returned, so stopping wins over
        // waiting clients.
        while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            // Reset before accepting, so a client arriving during the loop signals the event
            // again.
            WSAResetEvent(accepted_);
            for (;;) {
                SOCKET client = accept(socket_, nullptr, nullptr);
                if (client == INVALID_SOCKET) break;
                ++connections_;
                u_long blocking = 0;
                ioctlsocket(client, FIONBIO, &blocking);
                DWORD timeout = 1000;
                setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
                char head[200];
                int got = recv(client, head, sizeof head, 0);
                {
                    std::lock_guard<std::mutex> guard(lock_);
                    // A client that sends nothing still leaves "[]".
                    received_ += "[" + std::string(head, got > 0 ? got : 0) + "]";
                }
                closesocket(client);
            }
        }
    }

    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
    WSAEVENT accepted_ = nullptr;
    HANDLE stop_ = nullptr;
    std::atomic<int> connections_{0};
    std::mutex lock_;
    std::string received_;
    std::thread thread_;
};

}  // namespace lvtest
