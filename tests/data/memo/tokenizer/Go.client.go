// limitations under the License.

package main

import (
	"bufio"
	"errors"
	"fmt"
	"net"
	"net/url"
	"os"
	"os/exec"
	"strings"
	"syscall"
	"time"
)

type Client struct {
	ProxyBin string
	Args     []string

	insecure bool
}

func (c *Client) Run() error {
	if err := c.resolveArgs(); err != nil {
		return fmt.Errorf("resolveArgs() got error: %v", err)
	}

	// Connect to the proxy.
	uconn, hconn, addr, err := c.connect()
	if err != nil {
		return fmt.Errorf("connect() got error: %v", err)
	}
	// Keep the unix socket connection open for the duration of the request.
	defer uconn.Close()
	// Keep a connection to the HTTP server open, so no other user can
	// bind on the same address so long as the process is running.
	defer hconn.Close()

	// Start the git-remote-http subprocess.
	cargs := []string{"-c", fmt.Sprintf("http.proxy=%v", addr), "remote-http"}
	cargs = append(cargs, c.Args...)
	cmd := exec.Command("git", cargs...)

	for _, v := range os.Environ() {
		if !strings.HasPrefix(v, "GIT_PERSISTENT_HTTPS_SECURE=") {
			cmd.Env = append(cmd.Env, v)
		}
	}
	// Set the GIT_PERSISTENT_HTTPS_SECURE environment variable when
	// the proxy is using a SSL connection.  This allows credential helpers
	// to identify secure proxy connections, despite being passed an HTTP
	// scheme.
	if !c.insecure {
		cmd.Env = append(cmd.Env, "GIT_PERSISTENT_HTTPS_SECURE=1")
	}

	cmd.Stdin = os.Stdin
	cmd.Stdout = os.Stdout
	cmd.Stderr = os.Stderr
	if err := cmd.Run(); err != nil {
		if eerr, ok := err.(*exec.ExitError); ok {
			if stat, ok := eerr.ProcessState.Sys().(syscall.WaitStatus); ok && stat.ExitStatus() != 0 {
				os.Exit(stat.ExitStatus())
			}
		}
		return fmt.Errorf("git-remote-http subprocess got error: %v", err)
	}
	return nil
}

func (c *Client) connect() (uconn net.Conn, hconn net.Conn, addr string, err error) {
	uconn, err = DefaultSocket.Dial()
	if err != nil {
		if e, ok := err.(*net.OpError); ok && (os.IsNotExist(e.Err) || e.Err == syscall.ECONNREFUSED) {
			if err = c.startProxy(); err == nil {
				uconn, err = DefaultSocket.Dial()
			}
		}
		if err != nil {
			return
		}
	}

	if addr, err = c.readAddr(uconn); err != nil {
		return
	}

	// Open a tcp connection to the proxy.
	if hconn, err = net.Dial("tcp", addr); err != nil {
		return
	}

	// Verify the address hasn't changed ownership.
	var addr2 string
	if addr2, err = c.readAddr(uconn); err != nil {
		return
	} else if addr != addr2 {
		err = fmt.Errorf("address changed after connect. got %q, want %q", addr2, addr)
