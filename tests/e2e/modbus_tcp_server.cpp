// A MODBUS TCP server we did not write: libmodbus answering from a table of
// 65536 holding registers, for the end-to-end test of modbus-tcp:// ports.
// It prints "TCP <port>" once it listens, serves one connection after the
// other, and holds register 0002 at 8000 and 0000 at 1 to begin with.
//
//   modbus_tcp_server PORT
#include <cstdio>
#include <cstdlib>
#include <modbus.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const int port = std::atoi(argv[1]);
    modbus_t* context = modbus_new_tcp("127.0.0.1", port);
    modbus_mapping_t* registers = modbus_mapping_new(0, 0, 0x10000, 0);
    if (!context || !registers)
        return 1;
    registers->tab_registers[0x0000] = 1;
    registers->tab_registers[0x0002] = 8000;
    int listening = modbus_tcp_listen(context, 1);
    if (listening < 0)
        return 1;
    std::printf("TCP %d\n", port);
    std::fflush(stdout);
    for (;;) {
        if (modbus_tcp_accept(context, &listening) < 0)
            break;
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            const int n = modbus_receive(context, query);
            if (n > 0)
                modbus_reply(context, query, n, registers);
            else if (n < 0)
                break; // the master closed the connection: wait for the next
        }
        close(modbus_get_socket(context));
    }
    modbus_mapping_free(registers);
    modbus_free(context);
    return 0;
}
