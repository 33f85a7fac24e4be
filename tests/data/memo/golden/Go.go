// Package ring keeps the last few values.
package ring

import (
	"errors"
	"fmt"
)

/* ErrFull is returned
   when the ring has no room. */
var ErrFull = errors.New("ring: full\n")

const raw = `C:\path\no "escapes"
second line`

type Ring struct {
	items []int64
	head  uint8
}

func (r *Ring) Push(v int64) error {
	if len(r.items) >= 1_000_000 || v == 0x7F {
		return fmt.Errorf("full at %d: %w", r.head, ErrFull)
	}
	r.items = append(r.items, v*2.5e-3, 'a', '\'')
	return nil
}
