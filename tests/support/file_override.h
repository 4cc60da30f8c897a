#pragma once
// Root may write any file whatever its mode says, so a test of a read-only file or folder run by
// root would show nothing. dropFileOverride() gives that power up for this process and every
// program it starts afterwards (the capabilities to override file modes leave its effective and
// bounding sets); other users have nothing to give up. It cannot be taken back: call it in a
// child process, or in a test that runs in a process of its own (as ctest runs each test).
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace pacerun_test {

// False when the capabilities could not be given up (the test then proves nothing as root).
inline bool dropFileOverride() {
    if (::geteuid() != 0) return true;
    const std::initializer_list<int> overrides = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH,
                                                  CAP_FOWNER};
    for (int capability : overrides) {
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (int capability : overrides) {
        data[0].effective &= ~(1u << capability);
        data[0].permitted &= ~(1u << capability);
        data[0].inheritable &= ~(1u << capability);
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace pacerun_test
