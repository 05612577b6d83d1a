// The root object every analysis component is built with, and how the host
// makes and destroys one.
#ifndef OSTRALE_PLATFORM_INTERFACE_H
#define OSTRALE_PLATFORM_INTERFACE_H

#include "ostrale-file-access.h"
#include "ostrale-lock.h"
#include "ostrale-suballocator.h"

namespace ostrale {

class platform_interface {
public:
    virtual ~platform_interface() {}
    virtual const char* software_version() const = 0;
    virtual memory_allocator_interface& get_memory_allocator() const = 0;
    // The object that implements the platform; components that need the
    // resource manager down-cast it to platform_implementation.
    virtual platform_interface& get_implementation() = 0;
};

// A new platform_implementation over the host's allocator and accessor,
// which must outlive it. Option 0 enables every lock.
platform_interface* make_platform(memory_allocator_interface& allocator, resource_accessor_interface& accessor,
                                  platform_threading_option option);
// Ignores null.
void delete_platform(platform_interface* platform);

}  // namespace ostrale

#endif
