// The DD and FD decoder: the instructions in which HL becomes IX or IY, H and
// L become the index register's halves, and (HL) becomes (IX+d). An opcode
// that does not touch HL, H, L or (HL) runs as the unprefixed instruction
// behind a 4 T-state prefix.
#include "sound/z80/z80_alu.h"

// --- the index register's halves and (IX+d) ---

static uint8_t high_half(uint16_t index) { return uint8_t(index >> 8); }
static uint8_t low_half(uint16_t index) { return uint8_t(index); }
static void set_high_half(uint16_t& index, uint8_t v) { index = uint16_t((index & 0x00FF) | v << 8); }
static void set_low_half(uint16_t& index, uint8_t v) { index = uint16_t((index & 0xFF00) | v); }

// Fetches the displacement d; the effective address is also left in WZ.
static uint16_t indexed_address(z80_state* z, uint16_t index) {
    int8_t d = int8_t(z80_fetch_byte(z));
    z->WZ = uint16_t(index + d);
    return z->WZ;
}

static void increment_indexed(z80_state* z, uint16_t index) {
    uint16_t address = indexed_address(z, index);
    z80_write_byte(z, address, z80_inc_byte(z, z80_read_byte(z, address)));
}

static void decrement_indexed(z80_state* z, uint16_t index) {
    uint16_t address = indexed_address(z, index);
    z80_write_byte(z, address, z80_dec_byte(z, z80_read_byte(z, address)));
}

// DD CB d op: d comes before the opcode byte.
static void run_indexed_cb(z80_state* z, uint16_t index) {
    uint16_t address = indexed_address(z, index);
    z80_exec_index_cb(z, z80_fetch_byte(z), address);
}

static void exchange_top_of_stack_with_index(z80_state* z, uint16_t& index) {
    uint16_t top = z80_read_word(z, z->SP);
    z80_write_word(z, z->SP, index);
    index = top;
    z->WZ = top;
}

// --- runs of prefixes ---

constexpr uint8_t OPCODE_DD = 0xDD;
constexpr uint8_t OPCODE_FD = 0xFD;
// That many prefixes in a row have gone round the whole address space: with
// nothing but prefixes in memory the chain would never end.
constexpr uint32_t PREFIX_RUN_MAX = 0x10000;

static bool is_index_prefix(uint8_t opcode) { return opcode == OPCODE_DD || opcode == OPCODE_FD; }

// A DD or FD where the index opcode belongs: the prefix before it only
// costs its own fetch (4 T-states, one R increment, already charged), and
// `prefix` starts the instruction afresh. The run is walked in a loop, not
// by going back through the main decoder, so that memory filled with
// prefixes costs no stack. No interrupt is taken inside the run: it is one
// step. A run that has gone round all of memory ends the step after its
// 65,536th prefix; the next step carries on with the byte after it.
// Kept out of line: inlined, its loop would cost every index instruction
// register saves at the decoder's entry.
[[gnu::noinline]] static void run_prefix_chain(z80_state* z, uint8_t prefix) {
    uint32_t prefixes = 2;  // the one the step fetched, and this one
    uint8_t opcode = z80_fetch_byte(z);
    while (is_index_prefix(opcode)) {
        z->t_states += z80_index_t_states[prefix];
        z80_increment_r(z);
        prefix = opcode;
        if (++prefixes == PREFIX_RUN_MAX) {
            z->t_states += z80_index_t_states[prefix];
            return;
        }
        opcode = z80_fetch_byte(z);
    }
    z80_exec_index(z, opcode, prefix == OPCODE_DD ? z->IX : z->IY);
}

// --- the decoder ---

void z80_exec_index(z80_state* z, uint8_t opcode, uint16_t& index) {
    z->t_states += z80_index_t_states[opcode];
    z80_increment_r(z);
    switch (opcode) {
    case 0x09: z80_add_index(z, index, z80_get_bc(z)); break;  // ADD IX,BC
    case 0x19: z80_add_index(z, index, z80_get_de(z)); break;  // ADD IX,DE
    case 0x21: index = z80_fetch_word(z); break;  // LD IX,nn
    case 0x22: z80_write_word(z, z80_fetch_word(z), index); break;  // LD (nn),IX, WZ untouched
    case 0x23: index = uint16_t(index + 1); break;  // INC IX
    case 0x24: set_high_half(index, z80_inc_byte(z, high_half(index))); break;  // INC IXH
    case 0x25: set_high_half(index, z80_dec_byte(z, high_half(index))); break;  // DEC IXH
    case 0x26: set_high_half(index, z80_fetch_byte(z)); break;  // LD IXH,n
    case 0x29: z80_add_index(z, index, index); break;  // ADD IX,IX
    case 0x2A: index = z80_read_word(z, z80_fetch_word(z)); break;  // LD IX,(nn), WZ untouched
    case 0x2B: index = uint16_t(index - 1); break;  // DEC IX
    case 0x2C: set_low_half(index, z80_inc_byte(z, low_half(index))); break;  // INC IXL
    case 0x2D: set_low_half(index, z80_dec_byte(z, low_half(index))); break;  // DEC IXL
    case 0x2E: set_low_half(index, z80_fetch_byte(z)); break;  // LD IXL,n
    case 0x34: increment_indexed(z, index); break;  // INC (IX+d)
    case 0x35: decrement_indexed(z, index); break;  // DEC (IX+d)
    case 0x36: {  // LD (IX+d),n: d comes before n
        uint16_t address = indexed_address(z, index);
        z80_write_byte(z, address, z80_fetch_byte(z));
        break;
    }
    case 0x39: z80_add_index(z, index, z->SP); break;  // ADD IX,SP

    case 0x44: z->B = high_half(index); break;  // LD B,IXH
    case 0x45: z->B = low_half(index); break;  // LD B,IXL
    case 0x46: z->B = z80_read_byte(z, indexed_address(z, index)); break;  // LD B,(IX+d)
    case 0x4C: z->C = high_half(index); break;  // LD C,IXH
    case 0x4D: z->C = low_half(index); break;  // LD C,IXL
    case 0x4E: z->C = z80_read_byte(z, indexed_address(z, index)); break;  // LD C,(IX+d)
    case 0x54: z->D = high_half(index); break;  // LD D,IXH
    case 0x55: z->D = low_half(index); break;  // LD D,IXL
    case 0x56: z->D = z80_read_byte(z, indexed_address(z, index)); break;  // LD D,(IX+d)
    case 0x5C: z->E = high_half(index); break;  // LD E,IXH
    case 0x5D: z->E = low_half(index); break;  // LD E,IXL
    case 0x5E: z->E = z80_read_byte(z, indexed_address(z, index)); break;  // LD E,(IX+d)
    case 0x60: set_high_half(index, z->B); break;  // LD IXH,B
    case 0x61: set_high_half(index, z->C); break;  // LD IXH,C
    case 0x62: set_high_half(index, z->D); break;  // LD IXH,D
    case 0x63: set_high_half(index, z->E); break;  // LD IXH,E
    case 0x64: set_high_half(index, high_half(index)); break;  // LD IXH,IXH
    case 0x65: set_high_half(index, low_half(index)); break;  // LD IXH,IXL
    case 0x66: z->H = z80_read_byte(z, indexed_address(z, index)); break;  // LD H,(IX+d)
    case 0x67: set_high_half(index, z->A); break;  // LD IXH,A
    case 0x68: set_low_half(index, z->B); break;  // LD IXL,B
    case 0x69: set_low_half(index, z->C); break;  // LD IXL,C
    case 0x6A: set_low_half(index, z->D); break;  // LD IXL,D
    case 0x6B: set_low_half(index, z->E); break;  // LD IXL,E
    case 0x6C: set_low_half(index, high_half(index)); break;  // LD IXL,IXH
    case 0x6D: set_low_half(index, low_half(index)); break;  // LD IXL,IXL
    case 0x6E: z->L = z80_read_byte(z, indexed_address(z, index)); break;  // LD L,(IX+d)
    case 0x6F: set_low_half(index, z->A); break;  // LD IXL,A
    case 0x70: z80_write_byte(z, indexed_address(z, index), z->B); break;  // LD (IX+d),B
    case 0x71: z80_write_byte(z, indexed_address(z, index), z->C); break;  // LD (IX+d),C
    case 0x72: z80_write_byte(z, indexed_address(z, index), z->D); break;  // LD (IX+d),D
    case 0x73: z80_write_byte(z, indexed_address(z, index), z->E); break;  // LD (IX+d),E
    case 0x74: z80_write_byte(z, indexed_address(z, index), z->H); break;  // LD (IX+d),H
    case 0x75: z80_write_byte(z, indexed_address(z, index), z->L); break;  // LD (IX+d),L
    case 0x77: z80_write_byte(z, indexed_address(z, index), z->A); break;  // LD (IX+d),A
    case 0x7C: z->A = high_half(index); break;  // LD A,IXH
    case 0x7D: z->A = low_half(index); break;  // LD A,IXL
    case 0x7E: z->A = z80_read_byte(z, indexed_address(z, index)); break;  // LD A,(IX+d)
    case 0x84: z80_add_a(z, high_half(index)); break;  // ADD A,IXH
    case 0x85: z80_add_a(z, low_half(index)); break;  // ADD A,IXL
    case 0x86: z80_add_a(z, z80_read_byte(z, indexed_address(z, index))); break;  // ADD A,(IX+d)
    case 0x8C: z80_adc_a(z, high_half(index)); break;  // ADC A,IXH
    case 0x8D: z80_adc_a(z, low_half(index)); break;  // ADC A,IXL
    case 0x8E: z80_adc_a(z, z80_read_byte(z, indexed_address(z, index))); break;  // ADC A,(IX+d)
    case 0x94: z80_sub_a(z, high_half(index)); break;  // SUB IXH
    case 0x95: z80_sub_a(z, low_half(index)); break;  // SUB IXL
    case 0x96: z80_sub_a(z, z80_read_byte(z, indexed_address(z, index))); break;  // SUB (IX+d)
    case 0x9C: z80_sbc_a(z, high_half(index)); break;  // SBC A,IXH
    case 0x9D: z80_sbc_a(z, low_half(index)); break;  // SBC A,IXL
    case 0x9E: z80_sbc_a(z, z80_read_byte(z, indexed_address(z, index))); break;  // SBC A,(IX+d)
    case 0xA4: z80_and(z, high_half(index)); break;  // AND IXH
    case 0xA5: z80_and(z, low_half(index)); break;  // AND IXL
    case 0xA6: z80_and(z, z80_read_byte(z, indexed_address(z, index))); break;  // AND (IX+d)
    case 0xAC: z80_xor(z, high_half(index)); break;  // XOR IXH
    case 0xAD: z80_xor(z, low_half(index)); break;  // XOR IXL
    case 0xAE: z80_xor(z, z80_read_byte(z, indexed_address(z, index))); break;  // XOR (IX+d)
    case 0xB4: z80_or(z, high_half(index)); break;  // OR IXH
    case 0xB5: z80_or(z, low_half(index)); break;  // OR IXL
    case 0xB6: z80_or(z, z80_read_byte(z, indexed_address(z, index))); break;  // OR (IX+d)
    case 0xBC: z80_cp(z, high_half(index)); break;  // CP IXH
    case 0xBD: z80_cp(z, low_half(index)); break;  // CP IXL
    case 0xBE: z80_cp(z, z80_read_byte(z, indexed_address(z, index))); break;  // CP (IX+d)

    case 0xCB: run_indexed_cb(z, index); break;  // DD CB d op
    case 0xE1: index = z80_pop_word(z); break;  // POP IX
    case 0xE3: exchange_top_of_stack_with_index(z, index); break;  // EX (SP),IX
    case 0xE5: z80_push_word(z, index); break;  // PUSH IX
    case 0xE9: z->PC = index; z->WZ = index; break;  // JP (IX)
    case 0xF9: z->SP = index; break;  // LD SP,IX

    case OPCODE_DD:
    case OPCODE_FD: run_prefix_chain(z, opcode); break;  // a second prefix: this one is dropped

    default:
        // Not an index instruction (ED included): it runs unprefixed, which
        // counts one R increment too many for the pair.
        z80_exec_main(z, opcode);
        z80_decrement_r(z);
        break;
    }
}
