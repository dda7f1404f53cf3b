// A child process of the crash tests: its standard input and output are pipes, and it is ended
// with SIGKILL at a moment the test chooses.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Declared here so that posix_spawn below can hand the test's own environment to the child.
extern char** environ;

namespace dovrik::db::testing {

// Owns both ends of one pipe. A closed end is set to -1, so closing it twice or destroying the
// Pipe afterwards closes nothing more. Copying is deleted so that two objects cannot close the
// same descriptor.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        read = fds[0];
        write = fds[1];
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read >= 0) close(read);
        read = -1;
    }
    void close_write() {
        if (write >= 0) close(write);
        write = -1;
    }
};

class ChildProcess {
  public:
    // Starts `argv[0]` and hands it `input` on standard input, which is then closed.
    ChildProcess(const std::vector<std::string>& argv, const std::string& input) {
        // These actions run in the child before exec. The pipe ends go onto stdin and stdout, and
        // the child closes its copies of the parent's ends. If the child kept its copy of
        // input_.write, its stdin would never reach end of file.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input_.read, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output_.write, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, input_.write);
        posix_spawn_file_actions_addclose(&actions, output_.read);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        const int spawned =
            posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("posix_spawn failed");
        // The parent drops the child's ends. While the parent still holds output_.write,
        // read_numbers would never see end of file after the child dies.
        input_.close_read();
        output_.close_write();
        // On a blocking pipe this write waits until the child has read enough of a large input. A
        // short write throws.
        if (::write(input_.write, input.data(), input.size()) !=
            static_cast<ssize_t>(input.size())) {
            throw std::runtime_error("writing to the child failed");
        }
        // Closing gives the child end of file right after the input, which ends a getline that
        // finds no newline.
        input_.close_write();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        // kill_and_wait sets pid_ to -1, so a child that was already reaped is not killed again.
        if (pid_ > 0) kill_and_wait();
    }

    // Reads whole 8-byte numbers until end of output, or until one arrives when `until_first`.
    void read_numbers(std::vector<std::int64_t>& numbers, bool until_first) {
        // `have` counts the bytes of the current number received so far. A number split over two
        // reads, say 3 bytes and then 5, is put back together in place. The bytes are in the
        // host's native order, as the writer sent them.
        std::int64_t number = 0;
        std::size_t have = 0;
        const auto started = std::chrono::steady_clock::now();
        while (true) {
            pollfd poll_fd{output_.read, POLLIN, 0};
            // The one-second timeout lets the 120-second check run at least once a second while
            // the child is silent.
            ASSERT_GE(poll(&poll_fd, 1, 1000), 0);
            ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(120))
                << "the child answered nothing";
            if (poll_fd.revents == 0) continue;
            const ssize_t got =
                ::read(output_.read, reinterpret_cast<char*>(&number) + have, sizeof number - have);
            // Zero means every writer has closed, that is, the child is gone. An error ends the
            // loop too. A number cut short at the end is dropped.
            if (got <= 0) return;
            have += static_cast<std::size_t>(got);
            if (have == sizeof number) {
                numbers.push_back(number);
                have = 0;
                // Bytes that arrive after the first whole number stay in the pipe for the next
                // call.
                if (until_first) return;
            }
        }
    }

    // SIGKILL, then the wait status.
    int kill_and_wait() {
        int status = 0;
        // waitpid reaps the child. The status it returns lets the caller check WIFSIGNALED.
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

  private:
    Pipe input_;
    Pipe output_;
    pid_t pid_ = -1;
};

}  // namespace dovrik::db::testing
